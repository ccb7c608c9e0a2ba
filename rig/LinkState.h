#pragma once

#include <optional>
#include <string>

namespace tarvex {

// Whether a link server's link to the radio works, and why not. Down: no connection, or one whose rounds
// fail; the server tries again after TakeRetryPauseMs, which grows from FirstRetryMs to LongestRetryMs while
// the link stays down. The server keeps the timer: what a retry does is its own.
class LinkState {
public:
    static constexpr int FirstRetryMs = 250;
    static constexpr int LongestRetryMs = 4000;

    bool Up() const { return up_; }
    // A round was answered. True when that brought the link up.
    bool CameUp();
    // True when the link was up until now.
    bool WentDown(std::string reason);
    // Why the link is not up yet while nothing failed (rigctld is starting); kept until it comes up or fails.
    void WaitingFor(std::string reason);
    // The pause before the next connection attempt; each call doubles the one after, up to LongestRetryMs.
    int TakeRetryPauseMs();
    // The next pause is FirstRetryMs again, as for a link that was up: the server moved to new settings.
    void RetryAfresh();

    // Why the link is down; nothing while it is up.
    std::optional<std::string> Problem() const;

private:
    bool up_ = false;
    std::string failure_ = "not connected yet";
    int retryMs_ = FirstRetryMs;
};

} // namespace tarvex
