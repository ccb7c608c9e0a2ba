#pragma once

#include <functional>
#include <optional>

namespace tarvex {

class RigctldLink;

// rigctld answers a read from its cache while the last real read is younger than the cache timeout (500 ms
// by default), so polls faster than that would show stale values. A longer timeout is lowered; a shorter
// one, or none, stays. The timeout is the daemon's, for all its clients, so the value found is put back
// when the program leaves that daemon.
class RigctldCacheLimit {
public:
    // Asks the daemon for its timeout and lowers it to limitMs when it is longer. The first value found on
    // this daemon is the one kept for Restore.
    void Apply(RigctldLink& link, int limitMs);
    // Queues setting the timeout back to the value found, when it was lowered; then runs done (also when
    // there is nothing to put back, at once). False when nothing was queued.
    bool Restore(RigctldLink& link, std::function<void()> done);
    // A new daemon: what was found on the old one no longer applies.
    void Forget() {
        found_.reset();
        lowered_ = false;
    }

private:
    std::optional<int> found_;
    bool lowered_ = false;
};

} // namespace tarvex
