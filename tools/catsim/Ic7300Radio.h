#pragma once

#include "tools/catsim/Radio.h"

#include <string>
#include <string_view>

namespace tarvex::catsim {

// An Icom IC-7300 as rigctld's model 3073 drives it: binary CI-V frames (FE FE, to, from, command, data, FD)
// at address 0x94, each echoed back as the CI-V line echoes it, then answered with data, OK (FB) or NG (FA).
// It can select VFO A or B but cannot say which one is selected; transceive is off, so it sends nothing
// unasked.
class Ic7300Radio : public Radio {
public:
    char Terminator() const override { return '\xFD'; }
    bool BinaryCat() const override { return true; }
    std::string HandleCat(std::string_view command) override;
    std::string Refusal(std::string_view command) const override;

private:
    // The answer's data after the command byte, "" for OK, or nothing for NG.
    std::optional<std::string> Answer(unsigned char command, std::string_view data);
    std::optional<std::string> AnswerVfo(unsigned char command, std::string_view data);
    std::optional<std::string> AnswerPower(std::string_view data);
    std::optional<std::string> AnswerTransmit(std::string_view data);

    bool transmit_ = false;
    bool transceive_ = false; // menu 1A 05 00 71, kept off by rigctld
};

} // namespace tarvex::catsim
