#pragma once

#include <stdexcept>

namespace tarvex {

// Raised by every rig member whose server result is a failure, and by the rig link itself.
class RigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised by a rig server that has no power control of its own (OmniRig) when asked for the power: no fault of
// the link, the power mode does not fit the server.
class NoServerPowerError : public RigError {
public:
    using RigError::RigError;
};

} // namespace tarvex
