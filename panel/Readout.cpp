/*
 * Turns the rig's frequencies, VFO and split state into the texts, colours and timer intervals of
 * one panel refresh. The steps share only the PanelUpdate they fill and pass no rig values to each
 * other, so a rig that changes during a refresh can leave them showing different moments.
 */
#include "panel/Readout.h"

#include "rig/ParamCodes.h"

#include <cstdint>

namespace tarvex {

std::string FormatFrequency(std::int32_t hz) {
    std::string text = std::to_string(hz);
    if (text.size() < 8)
        text.insert(0, 1, ' ');
    // The 8th character goes before the dots are placed: 14074000 becomes 1407400, then 14074.00,
    // then 14.074.00.
    if (text.size() >= 8)
        text.erase(7, 1);
    // Position 6 first, so that the dot at 3 does not shift it.
    for (const std::size_t position : {std::size_t{6}, std::size_t{3}}) {
        if (text.size() >= position)
            text.insert(position - 1, 1, '.');
    }
    return text;
}

namespace {

// Unsigned: |INT64_MIN| does not fit a signed 64-bit value.
std::uint64_t Magnitude(std::int64_t offset) {
    return offset < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(offset)
                      : static_cast<std::uint64_t>(offset);
}

} // namespace

bool IsCrossBand(std::int64_t offset) {
    // Exactly 2000000 either way is still shown as a number.
    return Magnitude(offset) > 2000000;
}

std::string FormatSplitOffset(std::int64_t offset) {
    if (IsCrossBand(offset))
        return "Cross Band!";
    const std::uint64_t magnitude = Magnitude(offset);

    // Below 1000 there is nothing to group.
    std::string digits = std::to_string(magnitude);
    // Works from the right, so a dot never shifts the places still to come: 1500000 becomes
    // 1500.000, then 1.500.000.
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
    update.reading.freqA = freqA;
    update.reading.freqB = freqB;
}

// Vfo is read afresh for every comparison, so one to four reads are made.
std::optional<std::int32_t> MatchingVfo(TOmniRigX& rigLink) {
    for (const std::int32_t code : {PM_VFOAA, PM_VFOAB, PM_VFOBA, PM_VFOBB})
        if (VfoIs(rigLink, code))
            return code;
    return std::nullopt;
}

void ShowVfoState(TOmniRigX& rigLink, PanelUpdate& update) {
    const std::optional<std::int32_t> vfo = MatchingVfo(rigLink);
    // With no match the label colours and the reading's VFO stay unset.
    if (!vfo)
        return;
    const bool aReceives = *vfo == PM_VFOAA || *vfo == PM_VFOAB;
    update.label3TextColour = aReceives ? PanelColour::Lime : PanelColour::Red;
    update.label8TextColour = aReceives ? PanelColour::Red : PanelColour::Lime;
    update.reading.vfo = vfo;
}

// The split's VFO code and transmit offset, the frequencies read afresh: transmit minus receive.
SplitReading SplitOn(TOmniRigX& rigLink) {
    // Read once, so that the branch taken and the code returned agree.
    const std::int32_t vfo = rigLink.Rig()->Vfo();
    if (vfo == PM_VFOAB) {
        // Widened to 64 bits before the subtraction, which could overflow in 32. With A at
        // 14074000 and B at 14075000, PM_VFOAB gives 1000.
        const std::int64_t transmit = rigLink.Rig()->FreqB();
        return {true, vfo, transmit - rigLink.Rig()->FreqA()};
    }
    if (vfo == PM_VFOBA) {
        const std::int64_t transmit = rigLink.Rig()->FreqA();
        return {true, vfo, transmit - rigLink.Rig()->FreqB()};
    }
    // Any other code still counts as split, with offset 0.
    return {true, vfo, 0};
}

void ShowSplitState(TOmniRigX& rigLink, PanelUpdate& update) {
    if (rigLink.Rig()->Split() == PM_SPLITOFF) {
        // Both must stop, because each timer's tick starts the other again.
        update.timer1Interval = 0;
        update.timer2Interval = 0;
        update.label7Text = "OFF";
        update.label7Background = PanelColour::Black;
        update.label7TextColour = PanelColour::Lime;
        update.label1TextColour = PanelColour::Lime;
        update.reading.split = SplitReading{};
        return;
    }
    // Any value but PM_SPLITOFF gets here. The reads come before the first field is set, so a
    // failure leaves this step's fields unset.
    const SplitReading split = SplitOn(rigLink);
    update.label7Text = FormatSplitOffset(split.offset);
    update.reading.split = split;
    update.label1TextColour = PanelColour::Red;
    // Timer2 is left alone, as Timer1's tick starts it.
    update.timer1Interval = 500; // Label7's colours are the blink's business
}

void ShowPowerButtons(const RigSettings& settings, PanelUpdate& update) {
    for (int tag = 1; tag <= PowerButtonValues::Count; ++tag) {
        update.buttonCaptions.at(static_cast<std::size_t>(tag)) = settings.PButton[tag] + "W";
        update.buttonNames.at(static_cast<std::size_t>(tag)) = PowerButtonName(settings.PButton[tag]);
    }
}

} // namespace

void RefreshPanel(TOmniRigX& rigLink, const RigSettings& settings, PanelUpdate& update) {
    // Without this, a failed read would leave values of an earlier refresh to be applied again.
    update = PanelUpdate{};
    ShowFrequencies(rigLink, update);
    ShowVfoState(rigLink, update);
    ShowSplitState(rigLink, update);
    // Needs no rig, but runs last, so a failed read also leaves the captions unset.
    ShowPowerButtons(settings, update);
}

bool RefreshesOnStatusChange(std::int32_t) {
    return true;
}

bool RefreshesOnParamsChange(std::int32_t rigNumber, std::int32_t followedRig) {
    return rigNumber == followedRig;
}

} // namespace tarvex
