#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

enum class RigVfo { A, B };

RigVfo OtherVfo(RigVfo vfo);
// How rigctld names a radio's two VFOs: "VFOA" and "VFOB"; "Main" and "Sub" on radios with two receivers;
// "MainA" and "MainB" for the main receiver's two VFOs where a radio has both.
enum class VfoNaming { AB, MainSub, MainAB };

// rigctld's name for vfo.
std::string_view VfoName(RigVfo vfo, VfoNaming naming);
// Parses rigctld's VFO names, of every naming.
std::optional<RigVfo> ParseVfoName(std::string_view name);
// The naming a VFO name that rigctld gave belongs to.
std::optional<VfoNaming> NamingOf(std::string_view name);

// The VFO pair code (PM_VFOAA ... PM_VFOBB) for a receiving VFO and, when split is on, a transmit VFO.
// With split off the radio transmits on the receiving VFO whatever TX VFO rigctld reports.
std::int32_t VfoPairCode(RigVfo rx, bool split, RigVfo tx);

// The receiving and the transmitting VFO of a pair code, or nothing for a code that is no pair.
struct VfoPair {
    RigVfo rx;
    RigVfo tx;
};
std::optional<VfoPair> DecodeVfoPair(std::int32_t code);

// What a poll of the radio saw.
struct RigState {
    std::int32_t freqA = 0; // Hz
    std::int32_t freqB = 0;
    RigVfo rx = RigVfo::A;
    RigVfo tx = RigVfo::A; // the transmitting VFO while split is on
    bool split = false;
    std::int32_t mode = 0;
};

// Bits of ParamsChange(1, params) raised by the servers that poll the radio (rigctld, flrig): the two
// frequency bits and the mode bit mark a change; when the VFO pair or split changed, the new pair code
// (PM_VFOAA ... PM_VFOBB) or split code (PM_SPLITON / PM_SPLITOFF) is or-ed in.
inline constexpr std::int32_t RigctldParamFreqA = 0x4;
inline constexpr std::int32_t RigctldParamFreqB = 0x8;
inline constexpr std::int32_t RigctldParamMode = 0x20000000;

// The ParamsChange bits from one poll to the next. Before the first poll (no before) the pair and split
// codes are always in.
std::int32_t ChangedParams(const std::optional<RigState>& before, const RigState& after);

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
