#pragma once

#include "rig/OmniRig_TLB.h"
#include "settings/RigSettings.h"

#include <cstdint>

namespace tarvex {

// Split <- requested (PM_SPLITON or PM_SPLITOFF). With Inverted set, a radio receiving on VFO B gets the
// opposite code, because such radios flip the split sense while B is active; a server whose split is
// absolute gets the requested code whatever the setting.
void SendSplit(TOmniRigX& rigLink, const RigSettings& settings, std::int32_t requested);

// One step button, delta in Hz. With split off it opens a split whose transmit VFO sits delta away from
// the receive frequency; with split on it moves the transmit VFO by delta. Each rig member is called on its
// own, in a fixed order; a failing one raises at once and the writes made before it stay made.
void TuneStep(TOmniRigX& rigLink, const RigSettings& settings, std::int32_t delta);

// Vfo <- vfo (PM_VFOA or PM_VFOB), as a click on a frequency or VFO tag does.
void SelectVfo(TOmniRigX& rigLink, std::int32_t vfo);

} // namespace tarvex
