#pragma once

#include "panel/PanelColours.h"
#include "panel/SpokenReadout.h"
#include "rig/OmniRig_TLB.h"
#include "settings/RigSettings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvex {

// MHz.kHz.tens-of-Hz for 7- and 8-digit frequencies: 14074000 -> "14.074.00", 7074000 -> " 7.074.00".
// Other lengths get the same mechanical treatment (the 8th character is dropped, dots go in at 6 and 3).
std::string FormatFrequency(std::int32_t hz);

// "0 Hz", "-500 Hz", "1.500 Hz", "2.000.000 Hz"; "Cross Band!" beyond 2 MHz either way. 64-bit so that the
// difference of two 32-bit frequencies always fits.
std::string FormatSplitOffset(std::int64_t offset);
// Whether a split offset is shown as "Cross Band!".
bool IsCrossBand(std::int64_t offset);

// What one refresh changes on the main window; an unset field leaves its control as it is.
struct PanelUpdate {
    std::optional<std::string> label2Text, label6Text, label7Text;
    std::optional<PanelColour> label6TextColour, label3TextColour, label8TextColour, label1TextColour,
        label7Background, label7TextColour;
    std::optional<int> timer1Interval, timer2Interval;        // apply Timer1 first, then Timer2
    std::array<std::optional<std::string>, 8> buttonCaptions; // index = button tag 1..7, [0] unused
    std::array<std::optional<std::string>, 8> buttonNames;    // what a screen reader says for them
    ReadoutReading reading;                                   // what the texts were made from
};

// Runs ShowFrequencies, ShowVfoState, ShowSplitState and ShowPowerButtons in that order, fetching the rig
// through rigLink.Rig() afresh for every single read. `update` is cleared first; each step fills its fields
// only after all its reads succeeded. A failing read raises and leaves that step's and the later steps'
// fields unset while the earlier steps' stay filled: the window applies `update` and lets the error go on.
void RefreshPanel(TOmniRigX& rigLink, const RigSettings& settings, PanelUpdate& update);

// Whether a StatusChange / ParamsChange event of this rig refreshes the panel that follows `followedRig`.
bool RefreshesOnStatusChange(std::int32_t rigNumber);
bool RefreshesOnParamsChange(std::int32_t rigNumber, std::int32_t followedRig);

} // namespace tarvex
