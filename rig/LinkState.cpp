#include "rig/LinkState.h"

#include <algorithm>
#include <utility>

namespace tarvex {

bool LinkState::CameUp() {
    retryMs_ = FirstRetryMs;
    return !std::exchange(up_, true);
}

bool LinkState::WentDown(std::string reason) {
    failure_ = std::move(reason);
    return std::exchange(up_, false);
}

void LinkState::WaitingFor(std::string reason) {
    if (!up_)
        failure_ = std::move(reason);
}

int LinkState::TakeRetryPauseMs() {
    const int pause = retryMs_;
    retryMs_ = std::min(retryMs_ * 2, LongestRetryMs);
    return pause;
}

void LinkState::RetryAfresh() {
    retryMs_ = FirstRetryMs;
}

std::optional<std::string> LinkState::Problem() const {
    if (!up_)
        return failure_;
    return std::nullopt;
}

} // namespace tarvex
