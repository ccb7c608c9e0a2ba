#pragma once

#include "tools/catsim/YaesuRadio.h"

namespace tarvex::catsim {

// A Yaesu FTDX-101D as rigctld's model 1040 drives it: two receivers, Main (VFO A) and Sub (VFO B), each
// with its own mode and passband, and split as ST.
class Ftdx101dRadio : public YaesuRadio {
protected:
    std::string_view Id() const override { return "0681"; }
    std::optional<Vfo> ModeVfo(char receiver) const override;
    std::optional<std::string> HandleModelCat(std::string_view name, std::string_view args) override;

private:
    int widthMain_ = 16;
    int widthSub_ = 16;
};

} // namespace tarvex::catsim
