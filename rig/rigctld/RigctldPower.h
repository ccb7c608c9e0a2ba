#pragma once

#include "rig/rigctld/RigctldNames.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarvex {

class RigctldCaps;
class RigctldCommands;
class RigctldLink;

// The transmit power through rigctld's own level control, in whole watts: the RF power level (0 .. 1) of
// the VFO in use, turned into milliwatts and back by rigctld itself for the frequency and mode the radio
// transmits on (\power2mW, \mW2power), so that the panel needs no table of radios' power ranges. Where
// reading the level changes the radio (RigctldCaps), it is never read; what rigctld says of its radio is
// asked at the first read of each connection.
class RigctldPower {
public:
    // Where the radio transmits: what rigctld converts the power for.
    struct Transmitting {
        std::int32_t hz = 0;
        RigMode mode;
    };
    // The watts read, or nothing when rigctld could not tell.
    using ReadHandler = std::function<void(std::optional<std::int32_t> watts)>;
    // An answer that does not fit its request: the connection cannot be trusted any more.
    using FailureHandler = std::function<void(const std::string& reason)>;

    explicit RigctldPower(RigctldCaps& caps) : caps_(caps) {}

    // Why the power is not read through this rigctld, or nothing when it is (or rigctld has not said yet).
    std::optional<std::string> Unread() const;

    // Reads the level and has rigctld turn it into watts; nothing before rigctld said which model it drives
    // (the first read asks it).
    void Read(RigctldLink& link, const RigctldCommands& commands, const Transmitting& at, ReadHandler onRead,
              FailureHandler onFailure);
    // Has rigctld turn the watts into a level and sets that; a set that rigctld refuses changes nothing.
    void Write(RigctldLink& link, const RigctldCommands& commands, const Transmitting& at, std::int32_t watts,
               FailureHandler onFailure) const;

private:
    RigctldCaps& caps_;
};

} // namespace tarvex
