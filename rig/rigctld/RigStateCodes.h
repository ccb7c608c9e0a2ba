#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

enum class RigVfo { A, B };

RigVfo OtherVfo(RigVfo vfo);
// rigctld's name: "VFOA", "VFOB".
std::string_view VfoName(RigVfo vfo);
// Parses rigctld's VFO names; "Main" and "Sub" are what some radios report for A and B.
std::optional<RigVfo> ParseVfoName(std::string_view name);

// The VFO pair code (PM_VFOAA ... PM_VFOBB) for a receiving VFO and, when split is on, a transmit VFO.
// With split off the radio transmits on the receiving VFO whatever TX VFO rigctld reports.
std::int32_t VfoPairCode(RigVfo rx, bool split, RigVfo tx);

struct RigMode {
    std::string name;        // rigctld's mode name: "USB", "PKTUSB", ...
    std::int32_t passbandHz; // 0 is the radio's normal passband for the mode

    friend bool operator==(const RigMode&, const RigMode&) = default;
};

// The opaque Mode code: bits 0-7 hold the mode's index in a fixed table of rigctld mode names (from 1),
// bits 8-30 the passband in Hz (0 .. 8388607). A code read from the rig writes back the same mode and
// passband. A mode name outside the table gives index 0, which the server does not write back; a passband
// outside that range is kept as 0.
std::int32_t EncodeMode(const RigMode& mode);
// The mode a code stands for, or nothing for index 0, an unknown index or a negative code.
std::optional<RigMode> DecodeMode(std::int32_t code);

} // namespace tarvex
