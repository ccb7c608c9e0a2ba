#pragma once

#include "rig/ParamCodes.h"
#include "rig/ServerProvider.h"

#include <guiddef.h>
#include <memory>
#include <string_view>

namespace tarvex {

namespace com {
class ComApartment;
}

// The OmniRig server over COM, for TOmniRigX on Windows. The calling thread joins a single-threaded apartment
// on first use; every call and every event then happens on that thread.
class OmniRigComProvider final : public IRigServerProvider {
public:
    // classId: the server class to look for; OmniRig's engine unless a test picks another.
    explicit OmniRigComProvider(std::string_view classId = CLASS_OmniRigX);
    ~OmniRigComProvider() override;

    // The server registered as running under the class id, or nullptr when there is none.
    std::shared_ptr<IRigServerObject> GetActiveObject() override;
    // A new instance, in-process or local; raises RigError with the system's reason when none can be made.
    std::shared_ptr<IRigServerObject> CreateInstance() override;

private:
    std::shared_ptr<com::ComApartment> Apartment();

    CLSID classId_;
    std::shared_ptr<com::ComApartment> apartment_;
};

} // namespace tarvex
