#pragma once

#include "tools/catsim/Radio.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvex::catsim {

// A Kenwood TS-590SG as rigctld's model 2037 drives it: Kenwood's text CAT (commands ending in ';', "?;"
// for one the radio does not take), VFO A or B receiving (FR) and transmitting (FT), the 38-byte IF status,
// and transmit power as PC, 5..100 W.
class Ts590sgRadio : public Radio {
public:
    char Terminator() const override { return ';'; }
    std::string HandleCat(std::string_view command) override;
    std::string Refusal(std::string_view) const override { return "?;"; }

private:
    std::optional<std::string> Answer(std::string_view name, std::string_view args);
    std::string InformationReply() const;

    int autoInfo_ = 0;
    bool transmit_ = false;
};

} // namespace tarvex::catsim
