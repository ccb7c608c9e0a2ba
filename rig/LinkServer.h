#pragma once

#include "rig/EventSubscriptions.h"
#include "rig/RigInterfaces.h"
#include "rig/ServerProvider.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {

// A server object that reaches the radio through a link of its own (rigctld, flrig): the engine and rig 1 at
// once, with the sinks subscribed to its events.
class LinkServer : public IRigServerObject,
                   public IOmniRigX,
                   public IRigX,
                   public std::enable_shared_from_this<LinkServer> {
public:
    // Why the link to the radio is down, or nothing while it is up.
    virtual std::optional<std::string> LinkProblem() const = 0;
    // What the radio does not tell while the link is up (reads it refuses or leaves unanswered), or nothing.
    virtual std::optional<std::string> RadioGaps() const { return std::nullopt; }

    // SetDialogVisible(true) on the engine calls it.
    std::function<void()> OnDialogRequested;

    // IRigServerObject
    std::optional<std::uint32_t> Advise(std::shared_ptr<IRigEventSink> sink) override;
    void Unadvise(std::uint32_t cookie) override;
    std::shared_ptr<IOmniRigX> QueryEngine() override;

    // IOmniRigX
    std::shared_ptr<IRigX> Rig1() override;
    void SetDialogVisible(bool visible) override;

protected:
    // Raises an event on every sink; arguments in declaration order. What a handler raises ends there. None
    // while the server is being destroyed: closing may drain the link, and replies still under way come in
    // then. A caller that raises more than one event keeps the server alive across them itself.
    void Raise(std::int32_t dispId, std::vector<RigVariant> arguments);

private:
    EventSubscriptions sinks_;
};

} // namespace tarvex
