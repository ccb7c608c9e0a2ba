#include "control/PanelActions.h"

#include "rig/ParamCodes.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace tarvex {

namespace {

// A frequency moved by a step. A rig reporting a value near the 32-bit limit must not make the sum wrap
// around, so it stops at the limit.
std::int32_t OffsetFrequency(std::int32_t hz, std::int32_t delta) {
    const std::int64_t target = std::int64_t{hz} + delta;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        target, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The VFO a command works on while the other one receives: the codes that select it and then the
// receive VFO again, and its frequency members.
struct OtherVfo {
    std::int32_t select;
    std::int32_t selectBack;
    std::int32_t (IRigX::*freq)();
    void (IRigX::*setFreq)(std::int32_t);
};

constexpr OtherVfo VfoBWhileAReceives{PM_VFOB, PM_VFOA, &IRigX::FreqB, &IRigX::SetFreqB};
constexpr OtherVfo VfoAWhileBReceives{PM_VFOA, PM_VFOB, &IRigX::FreqA, &IRigX::SetFreqA};

// With split off: copies the receive VFO's mode to the other VFO and puts it delta away from the receive
// frequency, then asks for split on. The radio takes a VFO's mode and frequency only while that VFO is
// selected, hence the switch there and back.
void OpenSplit(TOmniRigX& rigLink, const RigSettings& settings, std::int32_t mode, std::int32_t delta) {
    std::int32_t receiveHz = 0;
    switch (rigLink.Rig()->Vfo()) {
    case PM_VFOAA:
        receiveHz = rigLink.Rig()->FreqA();
        break;
    case PM_VFOBB:
        receiveHz = rigLink.Rig()->FreqB();
        break;
    default:
        break;
    }
    const std::int32_t target = OffsetFrequency(receiveHz, delta);

    // Read again: the radio may have changed VFO while the frequency was read.
    const std::int32_t vfo = rigLink.Rig()->Vfo();
    if (vfo == PM_VFOAA || vfo == PM_VFOBB) {
        const OtherVfo& other = vfo == PM_VFOAA ? VfoBWhileAReceives : VfoAWhileBReceives;
        rigLink.Rig()->SetVfo(other.select);
        rigLink.Rig()->SetMode(mode);
        std::invoke(other.setFreq, *rigLink.Rig(), target);
        rigLink.Rig()->SetVfo(other.selectBack);
    }
    SendSplit(rigLink, settings, PM_SPLITON);
}

// With split on: moves the transmit VFO by delta, its frequency read once it is selected.
void MoveTransmitVfo(TOmniRigX& rigLink, std::int32_t delta) {
    const std::int32_t vfo = rigLink.Rig()->Vfo();
    if (vfo != PM_VFOAB && vfo != PM_VFOBA)
        return;
    const OtherVfo& other = vfo == PM_VFOAB ? VfoBWhileAReceives : VfoAWhileBReceives;
    rigLink.Rig()->SetVfo(other.select);
    const std::int32_t transmitHz = std::invoke(other.freq, *rigLink.Rig());
    std::invoke(other.setFreq, *rigLink.Rig(), OffsetFrequency(transmitHz, delta));
    rigLink.Rig()->SetVfo(other.selectBack);
}

} // namespace

void SendSplit(TOmniRigX& rigLink, const RigSettings& settings, std::int32_t requested) {
    std::int32_t code = requested;
    if (settings.Inverted && rigLink.Rig()->SplitSenseMayFlip()) {
        const std::int32_t vfo = rigLink.Rig()->Vfo();
        if (vfo == PM_VFOBA || vfo == PM_VFOBB)
            code = requested == PM_SPLITON ? PM_SPLITOFF : PM_SPLITON;
    }
    rigLink.Rig()->SetSplit(code);
}

void TuneStep(TOmniRigX& rigLink, const RigSettings& settings, std::int32_t delta) {
    const std::int32_t mode = rigLink.Rig()->Mode();
    if (rigLink.Rig()->Split() == PM_SPLITOFF)
        OpenSplit(rigLink, settings, mode, delta);
    else
        MoveTransmitVfo(rigLink, delta);
}

void SelectVfo(TOmniRigX& rigLink, std::int32_t vfo) {
    rigLink.Rig()->SetVfo(vfo);
}

} // namespace tarvex
