#pragma once

#include "rig/RigEventSink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace tarvex {

// The sinks subscribed to a server object's events, and the raising of an event on all of them.
class EventSubscriptions {
public:
    std::uint32_t Advise(std::shared_ptr<IRigEventSink> sink);
    void Unadvise(std::uint32_t cookie);

    // Raises an event on every sink, arguments in declaration order. What a handler raises ends here: it is
    // not shown and never reaches the network callback that raised the event. A handler may unsubscribe;
    // the caller keeps its server object alive while this runs.
    void Raise(std::int32_t dispId, std::vector<RigVariant> arguments) const;

private:
    std::map<std::uint32_t, std::shared_ptr<IRigEventSink>> sinks_;
    std::uint32_t nextCookie_ = 1;
};

} // namespace tarvex
