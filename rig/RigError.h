#pragma once

#include <stdexcept>

namespace tarvex {

// Raised by every rig member whose server result is a failure, and by the rig link itself.
class RigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tarvex
