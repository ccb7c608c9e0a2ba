#pragma once

#include <functional>
#include <optional>

namespace tarvex {

class RigctldLink;

// rigctld answers a read from its cache while the last real read is younger than the cache timeout (500 ms
// by default, 1000 ms from Hamlib 4.6), so polls faster than that would show stale values. The timeout is
// the daemon's, for all its clients: on the program's own daemon a longer one is lowered; a shorter one, or
// none, stays. A daemon that other programs may share keeps its timeout: lowered, it took the CAT load
// beside a WSJT-X-like client from 8 to 15 commands/s on Hamlib 4.5 and from 5 to 15 on 4.7, and slowed
// that client's answers on 4.7 (README, "Beside WSJT-X and a logger"). What was changed is put back when the
// program leaves a daemon.
//
// Right after the panel selects a VFO or sets a split the short timeout is held at HoldMs instead: some of
// Hamlib's back ends answer from the radio's state before the write for a while (one keeps the radio's
// status for 0.5 s and its own writes do not renew it), and rigctld, which asks whether a VFO is
// already selected before it selects it, then skips the selection. Within HoldMs of the write the answer
// comes from what the write left in rigctld's cache.
class RigctldCacheLimit {
public:
    // Long enough that a back end's own copy of the radio's state has been read again after the write.
    static constexpr int HoldMs = 1000;

    // Asks the daemon for its timeout and, on the program's own daemon, lowers it to limitMs when it is
    // longer. The first value found on this daemon is the one kept for Hold and Restore.
    void Apply(RigctldLink& link, int limitMs, bool ownDaemon);
    // Queues setting the timeout to HoldMs, once the daemon's own is known; until Release.
    void Hold(RigctldLink& link);
    // Queues setting the held timeout back to what Apply left.
    void Release(RigctldLink& link);
    // Queues setting the timeout back to the value found, when it was changed; then runs done (also when
    // there is nothing to put back, at once). False when nothing was queued.
    bool Restore(RigctldLink& link, std::function<void()> done);
    // The timeout in force as far as the program knows: nothing on a daemon that told none (one without a
    // cache, or not asked yet).
    std::optional<int> TimeoutMs() const {
        if (!found_)
            return std::nullopt;
        return held_ ? HoldMs : Applied();
    }
    // A new daemon: what was found on the old one no longer applies.
    void Forget() {
        found_.reset();
        lowered_ = false;
        held_ = false;
    }

private:
    int Applied() const { return lowered_ ? limitMs_ : found_.value_or(0); }

    std::optional<int> found_;
    int limitMs_ = 0;
    bool lowered_ = false;
    bool held_ = false;
};

} // namespace tarvex
