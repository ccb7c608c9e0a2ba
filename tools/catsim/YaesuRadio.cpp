/*
 * Answers the CAT commands the Yaesu models share, working on the VFO state held by the base
 * class. A command comes without its terminator and is split into a two-letter name and its
 * arguments. The shared set is tried first, then the model's own, and what neither takes is
 * refused. Both handlers return nothing for "not taken" and an empty string for a set that was
 * carried out and has no answer.
 */
#include "tools/catsim/YaesuRadio.h"

namespace tarvex::catsim {

std::string YaesuRadio::HandleCat(std::string_view command) {
    if (command.size() < 2)
        return Refusal(command);
    const std::string_view name = command.substr(0, 2);
    const std::string_view args = command.substr(2);
    if (auto reply = HandleSharedCat(name, args))
        return *reply;
    if (auto reply = HandleModelCat(name, args))
        return *reply;
    return Refusal(command);
}

// A known name with arguments that fit no case falls through to the final return, so the model
// still gets a try at it.
std::optional<std::string> YaesuRadio::HandleSharedCat(std::string_view name, std::string_view args) {
    if (name == "ID" && args.empty())
        return "ID" + std::string(Id()) + ";";
    if (name == "AI") {
        if (args.empty())
            return autoInfo_ ? "AI1;" : "AI0;";
        if (args == "0" || args == "1") {
            autoInfo_ = args == "1";
            return "";
        }
    }
    if (name == "PS") {
        if (args.empty())
            return "PS1;";
        if (args == "1")
            return "";
    }
    if (name == "FA" || name == "FB") {
        VfoState& vfo = Of(name == "FA" ? Vfo::A : Vfo::B);
        if (args.empty())
            return std::string(name) + Padded(vfo.hz, 9) + ";";
        if (const auto hz = Digits(args, 9)) {
            vfo.hz = *hz;
            return "";
        }
    }
    if (name == "VS") {
        if (args.empty())
            return rxVfo_ == Vfo::A ? "VS0;" : "VS1;";
        if (args == "0" || args == "1") {
            Receive(args == "0" ? Vfo::A : Vfo::B);
            return "";
        }
    }
    if (name == "FT") {
        // Reads give 0/1; writes take 2/3 (and, like the radio, 0/1) for transmit on A/B.
        if (args.empty())
            return txVfo_ == Vfo::A ? "FT0;" : "FT1;";
        // FT3 puts transmit on B, and the next read answers FT1.
        if (args.size() == 1 && std::string_view("0123").find(args.front()) != std::string_view::npos) {
            txVfo_ = (args.front() == '0' || args.front() == '2') ? Vfo::A : Vfo::B;
            return "";
        }
    }
    if (name == "MD" && !args.empty()) {
        if (const auto vfo = ModeVfo(args.front())) {
            if (args.size() == 1)
                return "MD" + std::string(1, args.front()) + Of(*vfo).mode + ";";
            // For a set, the first argument character picks the receiver and the second is the new
            // mode, stored only if ModeCodes lists it.
            if (args.size() == 2 && ModeCodes.find(args[1]) != std::string_view::npos) {
                Of(*vfo).mode = args[1];
                return "";
            }
        }
    }
    if (name == "PC") {
        // 005..100 W on HF.
        if (args.empty())
            return "PC" + Padded(powerWatts_, 3) + ";";
        const auto watts = Digits(args, 3);
        // Checked before storing: 4 or 101 leaves the old power in place.
        if (!watts || *watts < 5 || *watts > 100)
            return std::nullopt;
        powerWatts_ = static_cast<int>(*watts);
        return "";
    }
    if (name == "TX") {
        if (args.empty())
            return transmit_ ? "TX1;" : "TX0;";
        if (args == "0" || args == "1") {
            transmit_ = args == "1";
            return "";
        }
    }
    if (name == "IF" && args.empty())
        return InformationReply();
    return std::nullopt;
}

// The frequency and mode are VFO A's even while B receives; the other fields are constant.
std::string YaesuRadio::InformationReply() const {
    // IF: memory channel, VFO-A frequency, clarifier, RX/TX clarifier, mode, VFO mode, CTCSS, 00, shift.
    return "IF001" + Padded(vfoA_.hz, 9) + "+000000" + vfoA_.mode + "00000;";
}

} // namespace tarvex::catsim
