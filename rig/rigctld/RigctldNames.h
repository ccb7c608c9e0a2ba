#pragma once

#include "rig/RigState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

// How rigctld names a radio's two VFOs: "VFOA" and "VFOB"; "Main" and "Sub" on radios with two receivers;
// "MainA" and "MainB" for the main receiver's two VFOs where a radio has both.
enum class VfoNaming { AB, MainSub, MainAB };

// rigctld's name for vfo.
std::string_view VfoName(RigVfo vfo, VfoNaming naming);
// Parses rigctld's VFO names, of every naming.
std::optional<RigVfo> ParseVfoName(std::string_view name);
// The naming a VFO name that rigctld gave belongs to.
std::optional<VfoNaming> NamingOf(std::string_view name);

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
