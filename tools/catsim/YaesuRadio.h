#pragma once

#include "tools/catsim/Radio.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvex::catsim {

// The "newcat" CAT that Yaesu's current radios share: two-letter text commands ending in ';', a read being
// the bare command, a set carrying its value; a command the radio does not take is answered "?;". Transmit
// power is PC in watts, 5..100. Each model adds its own identity, receivers and menus.
class YaesuRadio : public Radio {
public:
    char Terminator() const override { return ';'; }
    std::string HandleCat(std::string_view command) override;
    std::string Refusal(std::string_view) const override { return "?;"; }

protected:
    // The answer to ID.
    virtual std::string_view Id() const = 0;
    // The VFO whose mode MD<receiver> reads and sets, or nothing when the model has no such receiver.
    virtual std::optional<Vfo> ModeVfo(char receiver) const = 0;
    // The model's answer to a command the shared set does not take: the reply, "" for a set, or nothing
    // for "?;".
    virtual std::optional<std::string> HandleModelCat(std::string_view name, std::string_view args) = 0;

private:
    std::optional<std::string> HandleSharedCat(std::string_view name, std::string_view args);
    std::string InformationReply() const;

    bool transmit_ = false;
    bool autoInfo_ = false;
};

} // namespace tarvex::catsim
