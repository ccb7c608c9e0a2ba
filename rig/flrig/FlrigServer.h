#pragma once

#include "rig/LinkServerProvider.h"

#include <memory>
#include <string>

namespace tarvex {

// Where TOmniRigX finds the flrig server: one per program, owning the one server object, which talks to a
// running flrig over XML-RPC.
//
// The server polls flrig every PollMs with one system.multicall and answers reads from the last poll at
// once. Every round reads what flrig answers from its own state (the VFO in use, its frequency, the mode);
// every 750 ms, every write and every round that saw a change also read what waits for the radio (the
// split, the other VFO's frequency). Writes go out in call order, each naming its VFO, with a VFO selection
// sent after the writes of its turn of the event loop (see Select); they change no read until a later poll
// has seen their effect (then ParamsChange follows, with the link servers' bits, as for rigctld). Raw
// commands go through rig.cat_string; flrig reads the radio's answer itself. The server's own power control
// is rig.get_power and rig.set_power, in whole watts. A read that flrig answers with a fault (a method its
// radio lacks) is that value's failure: the rest of the round stands, the value shows as not known yet, the
// method is asked again only rarely (ReadGaps), and RadioGaps says so. Any other failure (flrig gone, an
// HTTP error, an answer that is not XML-RPC, a fault of the whole call, a value of the wrong type, no answer
// within 5 s) brings the link down with its reason: writes then raise RigError, StatusChange(1) marks the
// change, and the server tries again by itself.
class FlrigServerProvider : public LinkServerProvider {
public:
    explicit FlrigServerProvider(RigLinkSettings settings);

    // Asks flrig for its mode table (the one blocking call, bounded to about 3 s); raises
    // RigError(NotReachableMessage) when that fails, with the reason in StartProblem().
    std::shared_ptr<IRigServerObject> CreateInstance() override;
    // "flrig is not reachable at HOST:PORT"
    static std::string NotReachableMessage(const RigLinkSettings& settings);
    // Why the last CreateInstance failed.
    const std::string& StartProblem() const { return startProblem_; }
    // New host, port or poll interval: the link drops and comes back, with the usual StatusChange events.
    void Reconnect(const RigLinkSettings& settings);

private:
    std::string NotReachable() const override { return NotReachableMessage(settings_); }

    std::string startProblem_;
};

} // namespace tarvex
