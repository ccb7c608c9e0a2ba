/*
 * Keeps one radio's state as plain values. A client's write is first recorded as text and then
 * applied, while changes from the test's side are applied without a record, so the list of writes
 * shows the client's actions alone. VFO and split are stored as two booleans, from which the
 * interface codes are computed on request. Raw commands reach only the power menu.
 */
#include "tests/windows/server/SimulatedRig.h"

#include <algorithm>
#include <cctype>

namespace tarvex::test::fake {

namespace {

// The codes of the automation interface, written out here so that the fake owes nothing to the client.
constexpr LONG VfoAA = 0x80;
constexpr LONG VfoAB = 0x100;
constexpr LONG VfoBA = 0x200;
constexpr LONG VfoBB = 0x400;
// The two single-letter codes are accepted as writes but never reported: Vfo() answers with one of
// the four pair codes.
constexpr LONG VfoA = 0x800;
constexpr LONG VfoB = 0x1000;
constexpr LONG SplitOn = 0x8000;
constexpr LONG SplitOff = 0x10000;

// Keeps out signs and spaces, which std::stoi would accept. The unsigned char parameter matters
// because std::isdigit is undefined for negative values.
bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

// The first letter of the code is the VFO in use, and the second differs from it when split is on:
// on B with split gives 0x200.
LONG SimulatedRig::Vfo() const {
    if (onB_)
        return split_ ? VfoBA : VfoBB;
    return split_ ? VfoAB : VfoAA;
}

LONG SimulatedRig::Split() const {
    return split_ ? SplitOn : SplitOff;
}

void SimulatedRig::WriteFreqA(LONG hz) {
    Record("FreqA " + std::to_string(hz));
    freqA_ = hz;
}

void SimulatedRig::WriteFreqB(LONG hz) {
    Record("FreqB " + std::to_string(hz));
    freqB_ = hz;
}

void SimulatedRig::WriteVfo(LONG code) {
    Record("Vfo " + std::to_string(code));
    switch (code) {
    case VfoA:
        // Split is left alone here, unlike with the pair codes: with split on, writing 0x800 makes
        // Vfo() report 0x100.
        onB_ = false;
        break;
    case VfoB:
        onB_ = true;
        break;
    case VfoAA:
        onB_ = false, split_ = false;
        break;
    case VfoAB:
        onB_ = false, split_ = true;
        break;
    case VfoBA:
        onB_ = true, split_ = true;
        break;
    case VfoBB:
        onB_ = true, split_ = false;
        break;
    default:
        break;
    }
}

void SimulatedRig::WriteSplit(LONG code) {
    Record("Split " + std::to_string(code));
    if (code == SplitOn || code == SplitOff)
        split_ = code == SplitOn;
}

void SimulatedRig::WriteMode(LONG code) {
    Record("Mode " + std::to_string(code));
    mode_ = code;
}

void SimulatedRig::WriteDialogVisible(VARIANT_BOOL visible) {
    Record("DialogVisible " + std::to_string(visible));
}

std::string SimulatedRig::SendCustomCommand(const std::string& command, LONG replyLength,
                                            const std::string& replyEnd) {
    Record("SendCustomCommand " + command + "|" + std::to_string(replyLength) + "|" + replyEnd);
    const std::string terminator = ";";
    // The length is tested first, which keeps the subtraction below from wrapping around. With the
    // menu "EX048" a command needs at least 6 characters.
    if (command.size() < powerMenu_.size() + terminator.size() || command.rfind(powerMenu_, 0) != 0 ||
        !command.ends_with(terminator))
        return "?;";
    // "EX048050;" has 9 characters, so 9 - 5 - 1 = 3 of them remain: "050". "EX048;" leaves
    // nothing and counts as a request to read.
    const std::string value =
        command.substr(powerMenu_.size(), command.size() - powerMenu_.size() - terminator.size());
    if (value.empty()) {
        std::string reading = std::to_string(power_);
        // Pads to the menu's width: 50 W at three digits becomes "050" and the answer "EX048050;".
        // The max keeps the count at zero when the number is already wider.
        reading.insert(
            0, static_cast<std::size_t>(std::max(0, powerDigits_ - static_cast<int>(reading.size()))), '0');
        return powerMenu_ + reading + terminator;
    }
    // Like the radio's menu: a set of the right width within 5 to 100 W is taken and not answered.
    if (static_cast<int>(value.size()) != powerDigits_ || !AllDigits(value))
        return "?;";
    const int watts = std::stoi(value);
    if (watts < 5 || watts > 100)
        return "?;";
    power_ = watts;
    return {};
}

void SimulatedRig::RecordUnused(int slot) {
    Record("Reserved" + std::to_string(slot));
}

// Any letter but 'B' means A here; ExecuteOnRig lets only these two through.
void SimulatedRig::Dial(char vfo, LONG hz) {
    (vfo == 'B' ? freqB_ : freqA_) = hz;
}

void SimulatedRig::SetSplit(bool on) {
    split_ = on;
}

// The power itself is kept, so a reading under the new header gives the same watts at the new
// width.
void SimulatedRig::SetPowerMenu(std::string header, int digits) {
    powerMenu_ = std::move(header);
    powerDigits_ = digits;
}

} // namespace tarvex::test::fake
