#pragma once

#include "rig/LinkServerProvider.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvex {

// Where TOmniRigX finds the rigctld server: one per program, owning the one server object.
//
// The server polls rigctld and answers reads from the last poll at once. A round writes all its reads at
// once (one network round trip). The current VFO's frequency is read every PollMs, and faster while the
// dial moves; the VFO and split, the mode and the other VFO less often (RigctldPollSchedule); every write,
// and every round that sees the VFO or split change, brings a round that reads everything. On the program's
// own rigctld (settings with a Model) a cache longer than half the fastest poll is lowered to that, so that
// each round reaches the radio; another rigctld's stays as found (RigctldCacheLimit). What was changed is put
// back when the server leaves the daemon. A read that rigctld refuses or leaves unanswered is that value's
// failure (RigctldPoller): the rest of the readout stays live, the read is asked again only rarely, and what
// the radio does not tell is said beside the readout (RadioGaps). A write is queued
// and changes no read until a later poll has seen its effect (then ParamsChange follows): after
// SetVfo(PM_VFOB), FreqB() still returns the last polled FreqB. A frequency that the poll cannot read without
// making rigctld switch the radio's VFO takes the value written there once rigctld has done the write. Writes
// while the link is down raise RigError; StatusChange(1) marks the link going down and coming back.
class RigctldServerProvider : public LinkServerProvider {
public:
    explicit RigctldServerProvider(RigLinkSettings settings);

    // Connects (the one blocking connect, bounded to about 3 s); raises RigError(NotReachableMessage) when
    // rigctld does not answer. After StartWhenListening it returns at once and connects later.
    std::shared_ptr<IRigServerObject> CreateInstance() override;
    // The rigctld is one that the program is starting: the link shows starting as its problem and connects
    // once DaemonListening is called, without blocking.
    void StartWhenListening(std::string starting);
    void DaemonListening();
    // "rigctld is not reachable at HOST:PORT"
    static std::string NotReachableMessage(const RigLinkSettings& settings);
    // New host, port or poll interval: the old daemon's cache goes back as found, the link drops and comes
    // back, with the usual StatusChange events; with starting, once DaemonListening is called.
    void Reconnect(const RigLinkSettings& settings, std::optional<std::string> starting = std::nullopt);

    // What the daemon behind the link said last; added to the reason of a link that is down.
    std::function<std::string()> DescribeDaemon;

private:
    std::string NotReachable() const override { return NotReachableMessage(settings_); }

    std::optional<std::string> starting_;
};

} // namespace tarvex
