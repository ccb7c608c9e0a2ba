#pragma once

#include "rig/RigEventSink.h"
#include "rig/RigInterfaces.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tarvex {

// A server object as obtained from the system, before the engine interface is asked for.
class IRigServerObject {
public:
    virtual ~IRigServerObject() = default;

    // Subscribes the sink to the engine's events. Returns the subscription cookie, or nothing when the
    // object has no connection point for the event interface.
    virtual std::optional<std::uint32_t> Advise(std::shared_ptr<IRigEventSink> sink) = 0;
    virtual void Unadvise(std::uint32_t cookie) = 0;
    // The engine interface; raises RigError when the object does not provide it.
    virtual std::shared_ptr<IOmniRigX> QueryEngine() = 0;
};

// Where TOmniRigX finds its server: the COM server on Windows, rigctld elsewhere, a test server in tests.
class IRigServerProvider {
public:
    virtual ~IRigServerProvider() = default;

    // A server object that is already running, or nullptr when there is none.
    virtual std::shared_ptr<IRigServerObject> GetActiveObject() = 0;
    // A new instance; raises RigError when none can be created.
    virtual std::shared_ptr<IRigServerObject> CreateInstance() = 0;
};

} // namespace tarvex
