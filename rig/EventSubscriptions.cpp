#include "rig/EventSubscriptions.h"

#include <algorithm>

namespace tarvex {

std::uint32_t EventSubscriptions::Advise(std::shared_ptr<IRigEventSink> sink) {
    const std::uint32_t cookie = nextCookie_++;
    sinks_[cookie] = std::move(sink);
    return cookie;
}

void EventSubscriptions::Unadvise(std::uint32_t cookie) {
    sinks_.erase(cookie);
}

void EventSubscriptions::Raise(std::int32_t dispId, std::vector<RigVariant> arguments) const {
    // The dispatch convention delivers the last argument first.
    std::reverse(arguments.begin(), arguments.end());
    const DispatchArguments dispatch{std::move(arguments), {}};
    const auto sinks = sinks_;
    for (const auto& [cookie, sink] : sinks) {
        try {
            sink->Invoke(dispId, dispatch);
        } catch (...) {
            // Handler errors are not shown (see above).
        }
    }
}

} // namespace tarvex
