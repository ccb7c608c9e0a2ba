#pragma once

#include "tools/catsim/YaesuRadio.h"

#include <map>
#include <string>

namespace tarvex::catsim {

// A Yaesu FT-991 as rigctld's model 1035 and flrig's FT-991A drive it: one receiver, VFO A or B in use,
// transmit power also as menu 048, and the radio-information reads flrig uses for split.
class Ft991Radio : public YaesuRadio {
protected:
    std::string_view Id() const override { return "0570"; }
    std::optional<Vfo> ModeVfo(char receiver) const override;
    std::optional<std::string> HandleModelCat(std::string_view name, std::string_view args) override;

private:
    std::optional<std::string> HandleMenu(std::string_view args);

    // Menu items by number, values at their fixed width: 032 is what rigctld sets on open.
    struct MenuItem {
        std::string value;
        int highest;
    };
    std::map<std::string, MenuItem, std::less<>> menus_{{"032", {"0", 1}}};
    int widthCode_ = 16;  // SH0 passband width index
    bool narrow_ = false; // NA0
};

} // namespace tarvex::catsim
