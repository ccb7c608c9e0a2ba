#include "tools/catsim/Ts590sgRadio.h"

#include <algorithm>

namespace tarvex::catsim {

namespace {

// MD's digits (1 LSB, 2 USB, 3 CW, 4 FM, 5 AM, 6 FSK, 7 CW-R, 9 FSK-R) with DA's data variant.
constexpr ModeCode Modes[] = {
    {'2', '2', false}, {'1', '1', false}, {'3', '3', false}, {'4', '4', false}, {'5', '5', false},
    {'6', '6', false}, {'7', '7', false}, {'9', '9', false}, {'8', '1', true},  {'C', '2', true},
    {'A', '4', true},  {'B', '4', false}, {'D', '5', false}, {'E', '4', false},
};

constexpr int LowestPower = 5;
constexpr int HighestPower = 100;

std::optional<Radio::Vfo> VfoDigit(std::string_view args) {
    if (args == "0")
        return Radio::Vfo::A;
    if (args == "1")
        return Radio::Vfo::B;
    return std::nullopt;
}

char Digit(Radio::Vfo vfo) {
    return vfo == Radio::Vfo::A ? '0' : '1';
}

} // namespace

std::string Ts590sgRadio::HandleCat(std::string_view command) {
    if (command.size() >= 2)
        if (auto reply = Answer(command.substr(0, 2), command.substr(2)))
            return *reply;
    return Refusal(command);
}

std::optional<std::string> Ts590sgRadio::Answer(std::string_view name, std::string_view args) {
    if (name == "ID" && args.empty())
        return "ID023;";
    if (name == "TY" && args.empty())
        return "TYK 00;";
    if (name == "FV" && args.empty())
        return "FV1.04;";
    if (name == "PS") {
        if (args.empty())
            return "PS1;";
        if (args == "1")
            return "";
    }
    if (name == "AI") {
        if (args.empty())
            return "AI" + std::to_string(autoInfo_) + ";";
        // Auto information stays off in this radio: nothing is ever sent unasked.
        if (args.size() == 1 && args.front() >= '0' && args.front() <= '4') {
            autoInfo_ = args.front() - '0';
            return "";
        }
    }
    if (name == "FA" || name == "FB") {
        VfoState& vfo = Of(name == "FA" ? Vfo::A : Vfo::B);
        if (args.empty())
            return std::string(name) + Padded(vfo.hz, 11) + ";";
        if (const auto hz = Digits(args, 11); hz && *hz <= 999999999) {
            vfo.hz = *hz;
            return "";
        }
    }
    // FR selects the receiving VFO and puts the transmitter on it too, ending a split; FT then sets the
    // transmitting one.
    if (name == "FR") {
        if (args.empty())
            return "FR" + std::string(1, Digit(rxVfo_)) + ";";
        if (const auto vfo = VfoDigit(args)) {
            rxVfo_ = txVfo_ = *vfo;
            return "";
        }
    }
    if (name == "FT") {
        if (args.empty())
            return "FT" + std::string(1, Digit(txVfo_)) + ";";
        if (const auto vfo = VfoDigit(args)) {
            txVfo_ = *vfo;
            return "";
        }
    }
    const ModeCode& mode = ModeOf(rxVfo_, Modes);
    if (name == "MD") {
        if (args.empty())
            return "MD" + std::string(1, static_cast<char>(mode.code)) + ";";
        if (args.size() == 1 && SetModeOf(rxVfo_, Modes, args.front(), mode.data))
            return "";
    }
    if (name == "DA") {
        if (args.empty())
            return mode.data ? "DA1;" : "DA0;";
        if (args == "0" || args == "1") {
            SetModeOf(rxVfo_, Modes, mode.code, args == "1");
            return "";
        }
    }
    if (name == "PC") {
        if (args.empty())
            return "PC" + Padded(powerWatts_, 3) + ";";
        // A value outside the band's range sets the nearest end of it, which Hamlib relies on to learn the
        // range (PC000, then PC255).
        if (const auto watts = Digits(args, 3)) {
            powerWatts_ = static_cast<int>(std::clamp<std::int64_t>(*watts, LowestPower, HighestPower));
            return "";
        }
    }
    if (name == "TX" && (args.empty() || args == "0")) {
        transmit_ = true;
        return "";
    }
    if (name == "RX" && args.empty()) {
        transmit_ = false;
        return "";
    }
    if (name == "IF" && args.empty())
        return InformationReply();
    return std::nullopt;
}

std::string Ts590sgRadio::InformationReply() const {
    // IF, 38 bytes: frequency (11), 5 blanks, RIT/XIT offset (+0000), RIT, XIT, 0, memory channel (00),
    // TX/RX, mode, receiving VFO (FR), scan, split, tone, tone number (00), 0, ';'.
    std::string reply = "IF" + Padded(Of(rxVfo_).hz, 11) + "     +000000000";
    reply += transmit_ ? '1' : '0';
    reply += static_cast<char>(ModeOf(rxVfo_, Modes).code);
    reply += Digit(rxVfo_);
    reply += '0';
    reply += Split() ? '1' : '0';
    reply += "0000;";
    return reply;
}

} // namespace tarvex::catsim
