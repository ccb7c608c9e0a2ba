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

std::optional<std::string> RigctldLinkState::Problem() const {
    if (!up_)
        return failure_;
    return std::nullopt;
}

} // namespace tarvex
