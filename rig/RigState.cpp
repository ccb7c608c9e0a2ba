#include "rig/RigState.h"

#include "rig/ParamCodes.h"

namespace tarvex {

RigVfo OtherVfo(RigVfo vfo) {
    return vfo == RigVfo::A ? RigVfo::B : RigVfo::A;
}

std::int32_t VfoPairCode(RigVfo rx, bool split, RigVfo tx) {
    const RigVfo transmit = split ? tx : rx;
    if (rx == RigVfo::A)
        return transmit == RigVfo::A ? PM_VFOAA : PM_VFOAB;
    return transmit == RigVfo::A ? PM_VFOBA : PM_VFOBB;
}

std::optional<VfoPair> DecodeVfoPair(std::int32_t code) {
    switch (code) {
    case PM_VFOAA:
        return VfoPair{RigVfo::A, RigVfo::A};
    case PM_VFOAB:
        return VfoPair{RigVfo::A, RigVfo::B};
    case PM_VFOBA:
        return VfoPair{RigVfo::B, RigVfo::A};
    case PM_VFOBB:
        return VfoPair{RigVfo::B, RigVfo::B};
    default:
        return std::nullopt;
    }
}

std::int32_t ChangedParams(const std::optional<RigState>& before, const RigState& after) {
    const RigState old = before.value_or(RigState{});
    std::int32_t changed = 0;
    if (after.freqA != old.freqA)
        changed |= LinkParamFreqA;
    if (after.freqB != old.freqB)
        changed |= LinkParamFreqB;
    if (after.mode != old.mode)
        changed |= LinkParamMode;
    const std::int32_t pair = VfoPairCode(after.rx, after.split, after.tx);
    if (!before || pair != VfoPairCode(old.rx, old.split, old.tx))
        changed |= pair;
    if (!before || after.split != old.split)
        changed |= after.split ? PM_SPLITON : PM_SPLITOFF;
    return changed;
}

} // namespace tarvex
