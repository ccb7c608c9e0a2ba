/*
 * Answers the CAT commands particular to this radio, reading and changing the VFO, transmit and
 * power state inherited from the base classes. HandleModelCat matches a command's name and
 * argument shape and passes menu commands on to HandleMenu. A full reply is a read, an empty
 * string an accepted setting, and no value means that nothing here took the command.
 */
#include "tools/catsim/Ft991Radio.h"

namespace tarvex::catsim {

namespace {

constexpr std::string_view PowerMenu = "048"; // transmit power in watts, 000..100

} // namespace

std::optional<Radio::Vfo> Ft991Radio::ModeVfo(char receiver) const {
    if (receiver == '0')
        return rxVfo_;
    return std::nullopt;
}

std::optional<std::string> Ft991Radio::HandleModelCat(std::string_view name, std::string_view args) {
    // Radio information 6 (VFO B transmits) and 7 (VFO A receives): the FT-991A's answers that flrig 1.4.7
    // reads for split, which it reports when the two digits agree (measured).
    if (name == "RI" && args == "6")
        return txVfo_ == Vfo::B ? "RI61;" : "RI60;";
    if (name == "RI" && args == "7")
        return rxVfo_ == Vfo::A ? "RI71;" : "RI70;";
    if (name == "SH" && !args.empty() && args.front() == '0') {
        if (args.size() == 1)
            return "SH0" + Padded(widthCode_, 2) + ";";
        // The two digits after the receiver are stored as the index: SH017 leaves args "017", so
        // widthCode_ becomes 17 and a later SH0 reads back SH017;.
        if (const auto code = Digits(args.substr(1), 2)) {
            widthCode_ = static_cast<int>(*code);
            return "";
        }
    }
    if (name == "NA" && !args.empty() && args.front() == '0') {
        if (args.size() == 1)
            return narrow_ ? "NA01;" : "NA00;";
        if (args == "00" || args == "01") {
            narrow_ = args == "01";
            return "";
        }
    }
    if (name == "EX" && args.size() >= 3)
        return HandleMenu(args);
    return std::nullopt;
}

// Needs at least three characters, which the caller checks, because substr(3) throws on a shorter
// view.
std::optional<std::string> Ft991Radio::HandleMenu(std::string_view args) {
    const std::string_view number = args.substr(0, 3);
    const std::string_view value = args.substr(3);
    // Power has no entry in menus_ because it lives in powerWatts_, shared with the operator's
    // "power" action: after EX048075 the state line shows power=075.
    if (number == PowerMenu) {
        if (value.empty())
            return "EX" + std::string(PowerMenu) + Padded(powerWatts_, 3) + ";";
        const auto watts = Digits(value, 3);
        if (!watts || *watts > 100)
            return std::nullopt;
        powerWatts_ = static_cast<int>(*watts);
        return "";
    }
    const auto menu = menus_.find(number);
    if (menu == menus_.end())
        return std::nullopt;
    MenuItem& item = menu->second;
    if (value.empty())
        return "EX" + menu->first + item.value + ";";
    // The stored text sets the width a new value must have, so the width never changes. For menu
    // 032, holding "0" with highest 1, EX0321 is accepted, while EX03201 (too long) and EX0322
    // (too high) are refused.
    const auto setting = Digits(value, item.value.size());
    if (!setting || *setting > item.highest)
        return std::nullopt;
    item.value = value;
    return "";
}

} // namespace tarvex::catsim
