#include "rig/ReadGaps.h"

#include <algorithm>
#include <utility>

namespace tarvex {

bool ReadGaps::MayAsk(const std::string& read, std::int64_t nowMs) const {
    const auto gap = gaps_.find(read);
    return gap == gaps_.end() || !gap->second.restingUntilMs || nowMs >= *gap->second.restingUntilMs;
}

bool ReadGaps::Failing(const std::string& read) const {
    const auto gap = gaps_.find(read);
    return gap != gaps_.end() && gap->second.failing;
}

bool ReadGaps::Any() const {
    return std::any_of(gaps_.begin(), gaps_.end(), [](const auto& gap) {
        return (gap.second.failing && !gap.second.unavailable) || gap.second.suspect;
    });
}

bool ReadGaps::Doubtful(const std::string& read) const {
    const auto gap = gaps_.find(read);
    return gap != gaps_.end() && (gap->second.failing || gap->second.suspect);
}

void ReadGaps::Answered(const std::string& read) {
    if (const auto gap = gaps_.find(read); gap != gaps_.end()) {
        gap->second.failing = false;
        gap->second.suspect = false;
        gap->second.restingUntilMs.reset();
    }
}

ReadGaps::Gap& ReadGaps::Fail(const std::string& read, std::string reason, bool unavailable) {
    Gap& gap = gaps_[read];
    gap.reason = std::move(reason);
    gap.failing = true;
    gap.unavailable = unavailable;
    gap.unanswered = false;
    gap.suspect = false;
    return gap;
}

void ReadGaps::ForgetUnanswered() {
    std::erase_if(gaps_, [](const auto& gap) { return gap.second.unanswered; });
}

void ReadGaps::Unavailable(const std::string& read, std::int64_t nowMs) {
    Fail(read, {}, true).restingUntilMs = nowMs + RestMs;
}

void ReadGaps::Refused(const std::string& read, std::string reason, std::int64_t nowMs) {
    Gap& gap = Fail(read, std::move(reason), false);
    std::erase_if(gap.refusedAtMs, [nowMs](std::int64_t at) { return at <= nowMs - RestMs; });
    gap.refusedAtMs.push_back(nowMs);
    // A single refusal may be the radio's passing state (a menu open, a transmission).
    if (gap.refusedAtMs.size() >= 2)
        gap.restingUntilMs = nowMs + RestMs;
}

void ReadGaps::Unanswered(const std::string& read, std::string reason, std::int64_t nowMs) {
    Gap& gap = Fail(read, std::move(reason), false);
    gap.unanswered = true;
    gap.restingUntilMs = nowMs + RestMs;
}

std::optional<std::string> ReadGaps::Describe() const {
    std::string text;
    for (const auto& [read, gap] : gaps_)
        if (gap.failing && !gap.unavailable)
            text += (text.empty() ? "" : "; ") + gap.reason;
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace tarvex
