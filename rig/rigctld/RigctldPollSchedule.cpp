#include "rig/rigctld/RigctldPollSchedule.h"

#include <algorithm>
#include <cmath>

namespace tarvex {

namespace {

// A zero or negative interval from the settings would poll without pause.
constexpr int ShortestPollMs = 10;
// However costly the rest, the frequency is read at least once a second.
constexpr double FewestFrequencyReadsPerSecond = 1;

double PerSecond(double cost, int everyMs) {
    return cost * 1000.0 / everyMs;
}

} // namespace

RigctldPollSchedule::RigctldPollSchedule(int pollMs) : pollMs_(std::max(pollMs, ShortestPollMs)) {
    pace_.frequencyMs = pollMs_;
}

int RigctldPollSchedule::FastestMs() const {
    return std::min(pollMs_, FastPollMs);
}

int RigctldPollSchedule::EveryMs(PollItem item, std::int64_t nowMs) const {
    const auto stretched = [this](int everyMs) {
        return std::max(pollMs_, static_cast<int>(std::lround(everyMs * pace_.stretch)));
    };
    switch (item) {
    case PollItem::Frequency:
        return nowMs < movingUntilMs_ ? FastestMs() : pace_.frequencyMs;
    case PollItem::VfoAndSplit:
        return stretched(SplitEveryMs);
    case PollItem::Mode:
        return stretched(ModeEveryMs);
    case PollItem::OtherFrequency:
        return split_ ? stretched(SplitEveryMs) : std::max(pollMs_, OtherVfoEveryMs);
    }
    return pollMs_;
}

std::vector<PollItem> RigctldPollSchedule::TakeDue(std::int64_t nowMs) {
    // Items due within half a frequency interval of a frequency read go with it.
    const bool frequencyDue = dueMs_[ItemIndex(PollItem::Frequency)] <= nowMs;
    const std::int64_t horizon = frequencyDue ? nowMs + EveryMs(PollItem::Frequency, nowMs) / 2 : nowMs;
    std::vector<PollItem> due;
    for (int i = 0; i < PollItemCount; ++i) {
        const auto item = static_cast<PollItem>(i);
        std::int64_t& at = dueMs_[ItemIndex(item)];
        if (at > horizon)
            continue;
        due.push_back(item);
        // Read early, it keeps its pace; read late, it does not catch up.
        at = std::max(at, nowMs) + EveryMs(item, nowMs);
    }
    return due;
}

std::int64_t RigctldPollSchedule::NextDueMs() const {
    const std::int64_t frequency = dueMs_[ItemIndex(PollItem::Frequency)];
    const std::int64_t together = frequency - EveryMs(PollItem::Frequency, frequency) / 2;
    std::int64_t next = frequency;
    for (const std::int64_t at : dueMs_)
        if (at < together)
            next = std::min(next, at);
    return next;
}

void RigctldPollSchedule::ReadAllNow(std::int64_t nowMs) {
    for (std::int64_t& at : dueMs_)
        at = std::min(at, nowMs);
}

void RigctldPollSchedule::FrequencyChanged(std::int64_t nowMs) {
    movingUntilMs_ = nowMs + QuietAfterMs;
    std::int64_t& next = dueMs_[ItemIndex(PollItem::Frequency)];
    next = std::min(next, nowMs + FastestMs());
}

void RigctldPollSchedule::SplitIs(bool on) {
    if (on == split_)
        return;
    split_ = on;
    UpdatePace();
}

void RigctldPollSchedule::Took(PollItem item, double ms) {
    Measures& measures = took_[ItemIndex(item)];
    measures.ms[measures.count++ % MeasuresKept] = ms;
    UpdatePace();
}

std::optional<double> RigctldPollSchedule::TypicalMs(PollItem item) const {
    // The median: a read that waited behind another client's command, or whose answer came in with the one
    // before it, took longer or shorter than it costs the radio.
    const Measures& measures = took_[ItemIndex(item)];
    const std::size_t count = std::min(measures.count, MeasuresKept);
    if (count < MeasuresNeeded)
        return std::nullopt;
    std::array<double, MeasuresKept> sorted = measures.ms;
    const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(count);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count / 2), end);
    return sorted[count / 2];
}

void RigctldPollSchedule::UpdatePace() {
    pace_ = {1, pollMs_};
    // One CAT command: the current VFO's frequency read. It goes first in its round, so its time includes
    // the network's round trip, which makes the other reads look cheaper behind a distant daemon.
    const std::optional<double> unitMs = TypicalMs(PollItem::Frequency);
    const std::optional<double> splitMs = TypicalMs(PollItem::VfoAndSplit);
    const std::optional<double> modeMs = TypicalMs(PollItem::Mode);
    if (!unitMs || *unitMs <= 0 || !splitMs || !modeMs)
        return;
    const double other = TypicalMs(PollItem::OtherFrequency).value_or(*unitMs) / *unitMs;
    // Frequency reads a second that the stretchable reads cost at their own pace, and what the rest leaves
    // them.
    const double rare = PerSecond(*splitMs / *unitMs + (split_ ? other : 0), SplitEveryMs) +
                        PerSecond(*modeMs / *unitMs, ModeEveryMs);
    const double fixed = split_ ? 0 : PerSecond(other, OtherVfoEveryMs);
    const double left = BudgetReadsPerSecond - PerSecond(1, pollMs_) - fixed;
    if (rare <= left)
        return;
    if (rare <= left * LongestStretch) {
        pace_.stretch = rare / left;
        return;
    }
    pace_.stretch = LongestStretch;
    const double frequencies =
        std::max(BudgetReadsPerSecond - fixed - rare / LongestStretch, FewestFrequencyReadsPerSecond);
    pace_.frequencyMs = std::max(pollMs_, static_cast<int>(std::ceil(1000.0 / frequencies)));
}

} // namespace tarvex
