#pragma once

#include <cstdint>
#include <optional>

namespace tarvex {

// What the link servers that poll the radio (rigctld, flrig) see of it, and the codes they report it in.

enum class RigVfo { A, B };

RigVfo OtherVfo(RigVfo vfo);

// The VFO pair code (PM_VFOAA ... PM_VFOBB) for a receiving VFO and, when split is on, a transmit VFO.
// With split off the radio transmits on the receiving VFO whatever TX VFO the server reports.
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

// Bits of ParamsChange(1, params) raised by the link servers: the two frequency bits and the mode bit mark
// a change; when the VFO pair or split changed, the new pair code (PM_VFOAA ... PM_VFOBB) or split code
// (PM_SPLITON / PM_SPLITOFF) is or-ed in.
inline constexpr std::int32_t LinkParamFreqA = 0x4;
inline constexpr std::int32_t LinkParamFreqB = 0x8;
inline constexpr std::int32_t LinkParamMode = 0x20000000;

// The ParamsChange bits from one poll to the next. Before the first poll (no before) the pair and split
// codes are always in.
std::int32_t ChangedParams(const std::optional<RigState>& before, const RigState& after);

} // namespace tarvex
