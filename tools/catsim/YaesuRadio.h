#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tarvex::catsim {

// The state of a simulated FT-991-style transceiver and its CAT command set (the "newcat" subset rigctld
// uses for that model, and the split query flrig's FT-991A uses). VFO A is the main receiver unless the
// operator swapped to VFO B; split is on whenever the transmit VFO differs from the receiving one, as on the
// real radio.
class YaesuRadio {
public:
    enum class Vfo { A, B };

    // Answers one CAT command (without its ';'); returns the reply with its ';', or "" when the command
    // has none (a set command). Unknown or malformed commands answer "?;".
    std::string HandleCat(std::string_view command);

    // Operator actions from outside, one text line each: "dial A 14074000", "vfo B", "split on",
    // "txvfo B", "mode A 2", "power 75", "state". Returns "ok", the state line, or "error: ...".
    std::string HandleControl(std::string_view line);

    // "freqA=14074000 freqB=14074000 vfo=A txvfo=A split=off modeA=2 modeB=2 power=50"
    std::string StateLine() const;

private:
    struct VfoState {
        std::int64_t hz = 14074000;
        char mode = '2'; // Yaesu mode code: 1 LSB, 2 USB, 3 CW, 4 FM, 5 AM, 8 DATA-LSB, C DATA-USB ...
    };

    VfoState& Of(Vfo vfo) { return vfo == Vfo::A ? vfoA_ : vfoB_; }
    const VfoState& Of(Vfo vfo) const { return vfo == Vfo::A ? vfoA_ : vfoB_; }
    std::string InformationReply() const;

    VfoState vfoA_;
    VfoState vfoB_;
    Vfo rxVfo_ = Vfo::A;
    Vfo txVfo_ = Vfo::A;
    // Menu items by number, values at their fixed width: 032 is what rigctld sets on open, 048 the
    // transmit power in watts.
    struct MenuItem {
        std::string value;
        int highest;
    };
    static constexpr const char* PowerMenu = "048";
    std::map<std::string, MenuItem> menus_{{"032", {"0", 1}}, {PowerMenu, {"050", 100}}};
    int widthCode_ = 16;  // SH0 passband width index
    bool narrow_ = false; // NA0
    bool transmit_ = false;
    bool autoInfo_ = false;
};

} // namespace tarvex::catsim
