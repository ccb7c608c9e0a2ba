#include "rig/rigctld/RigctldPollSchedule.h"

#include <algorithm>

namespace tarvex {

namespace {

// A zero or negative interval from the settings would poll without pause.
constexpr int ShortestPollMs = 10;

std::size_t Index(PollItem item) {
    return static_cast<std::size_t>(item);
}

} // namespace

RigctldPollSchedule::RigctldPollSchedule(int pollMs) : pollMs_(std::max(pollMs, ShortestPollMs)) {}

int RigctldPollSchedule::FastestMs() const {
    return std::min(pollMs_, FastPollMs);
}

int RigctldPollSchedule::PaceMs(PollItem item) const {
    switch (item) {
    case PollItem::Frequency:
        return pollMs_;
    case PollItem::VfoAndSplit:
        return std::max(pollMs_, SplitEveryMs);
    case PollItem::Mode:
        return std::max(pollMs_, ModeEveryMs);
    case PollItem::OtherFrequency:
        return std::max(pollMs_, split_ ? SplitEveryMs : OtherVfoEveryMs);
    }
    return pollMs_;
}

int RigctldPollSchedule::EveryMs(PollItem item, std::int64_t nowMs) const {
    switch (item) {
    case PollItem::Frequency:
        return nowMs < movingUntilMs_ ? FastestMs() : pollMs_;
    case PollItem::VfoAndSplit:
    case PollItem::Mode:
        return static_cast<int>(PaceMs(item) * Stretch());
    case PollItem::OtherFrequency:
        break;
    }
    return PaceMs(item);
}

void RigctldPollSchedule::Took(PollItem item, double ms) {
    Measures& measures = took_[Index(item)];
    measures.ms[measures.count++ % MeasuresKept] = ms;
}

std::optional<double> RigctldPollSchedule::TookMs(PollItem item, std::size_t fromTop) const {
    const Measures& measures = took_[Index(item)];
    const std::size_t count = std::min(measures.count, MeasuresKept);
    if (count == 0)
        return std::nullopt;
    std::array<double, MeasuresKept> sorted = measures.ms;
    std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count));
    return sorted[count - 1 - std::min(fromTop, count - 1)];
}

std::optional<double> RigctldPollSchedule::TypicalMs(PollItem item) const {
    // The median of the last measures: a read that waited behind a write or another client's command took
    // longer than it costs the radio, one that the daemon answered from its cache or from what it read just
    // before less (and cost the radio nothing).
    const std::size_t count = std::min(took_[Index(item)].count, MeasuresKept);
    return TookMs(item, count / 2);
}

double RigctldPollSchedule::Stretch() const {
    // One CAT command: the current VFO's frequency read where it reached the radio. The second longest of the
    // last measures, as a daemon with a cache answers most of them from it, and one may have waited behind
    // a write. It goes first in its round, so its answer never comes in with another's; its time includes
    // the network's round trip, which makes the other reads look cheaper behind a distant daemon.
    const std::optional<double> unitMs = TookMs(PollItem::Frequency, 1);
    if (!unitMs || *unitMs <= 0)
        return 1;
    const auto perSecond = [&](PollItem item, int everyMs) {
        return TypicalMs(item).value_or(0) / *unitMs * 1000.0 / everyMs;
    };
    // Frequency reads a second that the VFO, split and mode reads cost at their pace, and what is left for
    // them beside the two frequencies.
    const double rare = perSecond(PollItem::VfoAndSplit, PaceMs(PollItem::VfoAndSplit)) +
                        perSecond(PollItem::Mode, PaceMs(PollItem::Mode));
    const double left = BudgetReadsPerSecond - perSecond(PollItem::Frequency, pollMs_) -
                        perSecond(PollItem::OtherFrequency, PaceMs(PollItem::OtherFrequency));
    if (rare <= left)
        return 1;
    return left * LongestStretch <= rare ? LongestStretch : rare / left;
}

std::vector<PollItem> RigctldPollSchedule::TakeDue(std::int64_t nowMs) {
    std::vector<PollItem> due;
    for (int i = 0; i < PollItemCount; ++i) {
        const auto item = static_cast<PollItem>(i);
        std::int64_t& at = dueMs_[Index(item)];
        if (at > nowMs)
            continue;
        due.push_back(item);
        at = nowMs + EveryMs(item, nowMs);
    }
    return due;
}

std::int64_t RigctldPollSchedule::NextDueMs() const {
    return *std::min_element(dueMs_.begin(), dueMs_.end());
}

void RigctldPollSchedule::ReadAllNow(std::int64_t nowMs) {
    for (std::int64_t& at : dueMs_)
        at = std::min(at, nowMs);
}

void RigctldPollSchedule::FrequencyChanged(std::int64_t nowMs) {
    movingUntilMs_ = nowMs + QuietAfterMs;
    std::int64_t& next = dueMs_[Index(PollItem::Frequency)];
    next = std::min(next, nowMs + FastestMs());
}

} // namespace tarvex
