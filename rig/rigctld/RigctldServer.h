#pragma once

#include "rig/RigInterfaces.h"
#include "rig/RigLinkSettings.h"
#include "rig/ServerProvider.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvex {

class RigctldServer;

// Bits of ParamsChange(1, params) raised by the rigctld server: the two frequency bits and the mode bit
// mark a change; when the VFO pair or split changed, the new pair code (PM_VFOAA ... PM_VFOBB) or split
// code (PM_SPLITON / PM_SPLITOFF) is or-ed in.
inline constexpr std::int32_t RigctldParamFreqA = 0x4;
inline constexpr std::int32_t RigctldParamFreqB = 0x8;
inline constexpr std::int32_t RigctldParamMode = 0x20000000;

// Where TOmniRigX finds the rigctld server: one per program, owning the one server object.
//
// The server polls rigctld and answers reads from the last poll at once. A round writes all its reads at
// once (one network round trip). The current VFO's frequency is read every PollMs, and faster while the
// dial moves; the VFO and split, the mode and the other VFO less often (RigctldPollSchedule); every write,
// and every round that sees the VFO or split change, brings a round that reads everything. A rigctld cache
// longer than half the fastest poll is lowered to that, so that each round reaches the radio, and put back
// when the server leaves the daemon. A read that rigctld refuses is asked again after growing pauses and
// shown as the link's problem; the connection stays. A write is queued
// and changes no read until a later poll has seen its effect (then ParamsChange follows): after
// SetVfo(PM_VFOB), FreqB() still returns the last polled FreqB. Writes while the link is down raise
// RigError; StatusChange(1) marks the link going down and coming back.
class RigctldServerProvider : public IRigServerProvider {
public:
    explicit RigctldServerProvider(RigLinkSettings settings);
    ~RigctldServerProvider() override;
    RigctldServerProvider(const RigctldServerProvider&) = delete;
    RigctldServerProvider& operator=(const RigctldServerProvider&) = delete;

    // The already-connected server, or nullptr.
    std::shared_ptr<IRigServerObject> GetActiveObject() override;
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
    // Why the link to the radio is down, or nothing while it is up.
    std::optional<std::string> LinkProblem() const;

    // What the daemon behind the link said last; added to the reason of a link that is down.
    std::function<std::string()> DescribeDaemon;

    // SetDialogVisible(true) on the engine calls it.
    std::function<void()> OnDialogRequested;

private:
    RigLinkSettings settings_;
    std::optional<std::string> starting_;
    std::shared_ptr<RigctldServer> server_;
};

} // namespace tarvex
