#include "panel/Readout.h"

#include "rig/ParamCodes.h"

#include <cstdint>

namespace tarvex {

std::string FormatFrequency(std::int32_t hz) {
    std::string text = std::to_string(hz);
    if (text.size() < 8)
        text.insert(0, 1, ' ');
    if (text.size() >= 8)
        text.erase(7, 1);
    // Position 6 first, so that the dot at 3 does not shift it.
    for (const std::size_t position : {std::size_t{6}, std::size_t{3}}) {
        if (text.size() >= position)
            text.insert(position - 1, 1, '.');
    }
    return text;
}

std::string FormatSplitOffset(std::int64_t offset) {
    constexpr std::uint64_t crossBandAbove = 2000000;
    // Unsigned magnitude: |INT64_MIN| does not fit a signed 64-bit value.
    const std::uint64_t magnitude = offset < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(offset)
                                               : static_cast<std::uint64_t>(offset);
    if (magnitude > crossBandAbove)
        return "Cross Band!";

    // Below 1000 there is nothing to group.
    std::string digits = std::to_string(magnitude);
    for (std::size_t groupEnd = digits.size(); groupEnd > 3; groupEnd -= 3)
        digits.insert(groupEnd - 3, 1, '.');
    return (offset < 0 ? "-" : "") + digits + " Hz";
}

namespace {

bool VfoIs(TOmniRigX& rigLink, std::int32_t code) {
    return rigLink.Rig()->Vfo() == code;
}

void ShowFrequencies(TOmniRigX& rigLink, PanelUpdate& update) {
    const std::int32_t freqA = rigLink.Rig()->FreqA();
    const std::int32_t freqB = rigLink.Rig()->FreqB();
    update.label6TextColour = freqA == freqB ? PanelColour::Lime : PanelColour::Yellow;
    update.label2Text = FormatFrequency(freqA);
    update.label6Text = FormatFrequency(freqB);
}

// Vfo is read afresh for every comparison, so one to four reads are made.
void ShowVfoState(TOmniRigX& rigLink, PanelUpdate& update) {
    if (VfoIs(rigLink, PM_VFOAA) || VfoIs(rigLink, PM_VFOAB)) {
        update.label3TextColour = PanelColour::Lime;
        update.label8TextColour = PanelColour::Red;
    } else if (VfoIs(rigLink, PM_VFOBA) || VfoIs(rigLink, PM_VFOBB)) {
        update.label3TextColour = PanelColour::Red;
        update.label8TextColour = PanelColour::Lime;
    }
}

// The transmit offset of a split, the frequencies read afresh: transmit minus receive.
std::int64_t SplitOffset(TOmniRigX& rigLink) {
    const std::int32_t vfo = rigLink.Rig()->Vfo();
    if (vfo == PM_VFOAB) {
        const std::int64_t transmit = rigLink.Rig()->FreqB();
        return transmit - rigLink.Rig()->FreqA();
    }
    if (vfo == PM_VFOBA) {
        const std::int64_t transmit = rigLink.Rig()->FreqA();
        return transmit - rigLink.Rig()->FreqB();
    }
    return 0;
}

void ShowSplitState(TOmniRigX& rigLink, PanelUpdate& update) {
    if (rigLink.Rig()->Split() == PM_SPLITOFF) {
        update.timer1Interval = 0;
        update.timer2Interval = 0;
        update.label7Text = "OFF";
        update.label7Background = PanelColour::Black;
        update.label7TextColour = PanelColour::Lime;
        update.label1TextColour = PanelColour::Lime;
        return;
    }
    const std::int64_t offset = SplitOffset(rigLink);
    update.label7Text = FormatSplitOffset(offset);
    update.label1TextColour = PanelColour::Red;
    update.timer1Interval = 500; // Label7's colours are the blink's business
}

void ShowPowerButtons(const RigSettings& settings, PanelUpdate& update) {
    for (int tag = 1; tag <= PowerButtonValues::Count; ++tag)
        update.buttonCaptions.at(static_cast<std::size_t>(tag)) = settings.PButton[tag] + "W";
}

} // namespace

void RefreshPanel(TOmniRigX& rigLink, const RigSettings& settings, PanelUpdate& update) {
    update = PanelUpdate{};
    ShowFrequencies(rigLink, update);
    ShowVfoState(rigLink, update);
    ShowSplitState(rigLink, update);
    ShowPowerButtons(settings, update);
}

bool RefreshesOnStatusChange(std::int32_t) {
    return true;
}

bool RefreshesOnParamsChange(std::int32_t rigNumber, std::int32_t followedRig) {
    return rigNumber == followedRig;
}

} // namespace tarvex
