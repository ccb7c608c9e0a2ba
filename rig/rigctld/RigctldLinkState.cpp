#include "rig/rigctld/RigctldLinkState.h"

#include <algorithm>
#include <utility>

namespace tarvex {

bool RigctldLinkState::CameUp() {
    retryMs_ = FirstRetryMs;
    return !std::exchange(up_, true);
}

bool RigctldLinkState::WentDown(std::string reason) {
    failure_ = std::move(reason);
    refusals_.clear();
    return std::exchange(up_, false);
}

void RigctldLinkState::WaitingFor(std::string reason) {
    if (!up_)
        failure_ = std::move(reason);
}

int RigctldLinkState::TakeRetryPauseMs() {
    const int pause = retryMs_;
    retryMs_ = std::min(retryMs_ * 2, LongestRetryMs);
    return pause;
}

void RigctldLinkState::Refused(const std::string& request, std::string reason) {
    refusals_[request] = std::move(reason);
}

void RigctldLinkState::Answered(const std::string& request) {
    refusals_.erase(request);
}

std::optional<std::string> RigctldLinkState::Problem() const {
    if (!up_)
        return failure_;
    if (refusals_.empty())
        return std::nullopt;
    std::string problem;
    for (const auto& [request, reason] : refusals_)
        problem += (problem.empty() ? "" : "; ") + reason;
    return problem;
}

} // namespace tarvex
