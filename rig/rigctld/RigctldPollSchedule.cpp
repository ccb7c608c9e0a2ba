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

int RigctldPollSchedule::EveryMs(PollItem item, std::int64_t nowMs) const {
    switch (item) {
    case PollItem::Frequency:
        return nowMs < movingUntilMs_ ? FastestMs() : pollMs_;
    case PollItem::VfoAndSplit:
        return std::max(pollMs_, SplitEveryMs);
    case PollItem::Mode:
        return std::max(pollMs_, ModeEveryMs);
    case PollItem::OtherFrequency:
        return std::max(pollMs_, split_ ? SplitEveryMs : OtherVfoEveryMs);
    }
    return pollMs_;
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
