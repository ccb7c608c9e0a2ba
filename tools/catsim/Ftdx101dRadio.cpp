#include "tools/catsim/Ftdx101dRadio.h"

namespace tarvex::catsim {

std::optional<Radio::Vfo> Ftdx101dRadio::ModeVfo(char receiver) const {
    if (receiver == '0')
        return Vfo::A;
    if (receiver == '1')
        return Vfo::B;
    return std::nullopt;
}

std::optional<std::string> Ftdx101dRadio::HandleModelCat(std::string_view name, std::string_view args) {
    // Split: 0 off, 1 on (transmit on the other receiver's VFO), 2 on with the other VFO 5 kHz up.
    if (name == "ST") {
        if (args.empty())
            return Split() ? "ST1;" : "ST0;";
        if (args == "0" || args == "1" || args == "2") {
            if (args == "2")
                Of(Other(rxVfo_)).hz = Of(rxVfo_).hz + 5000;
            txVfo_ = args == "0" ? rxVfo_ : Other(rxVfo_);
            return "";
        }
    }
    // Passband width of Main (0) or Sub (1): on/off, then the width's index.
    if (name == "SH" && args.size() >= 1) {
        const auto receiver = ModeVfo(args.front());
        int& width = receiver == Vfo::A ? widthMain_ : widthSub_;
        if (receiver && args.size() == 1)
            return "SH" + std::string(1, args.front()) + "0" + Padded(width, 2) + ";";
        if (receiver && args.size() == 4 && (args[1] == '0' || args[1] == '1'))
            if (const auto code = Digits(args.substr(2), 2)) {
                width = static_cast<int>(*code);
                return "";
            }
    }
    return std::nullopt;
}

} // namespace tarvex::catsim
