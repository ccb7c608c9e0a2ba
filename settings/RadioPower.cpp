#include "settings/RadioPower.h"

namespace tarvex {

namespace {

// Hamlib's Kenwood back end, which also drives Elecraft's radios, reads the power by setting the radio to
// its lowest and highest power first.
constexpr const char* KenwoodNote =
    "rigctld's own power read would change this radio's power, so the panel reads it with raw CAT";

} // namespace

std::optional<RadioPower> PowerForRadio(std::string_view maker, std::string_view model) {
    // Icom CAT is binary CI-V: only the server can read it.
    if (maker == "Icom")
        return RadioPower{PowerMode::Server, {}, 0, {}};
    if (maker == "Kenwood" || maker == "Elecraft")
        return RadioPower{PowerMode::RawCat, "PC", 6, KenwoodNote};
    if (maker != "Yaesu")
        return std::nullopt;
    if (model == "FTDX-10" || model.starts_with("FTDX-101"))
        return RadioPower{PowerMode::RawCat, "PC", 6, {}};
    // The FT-991's power menu, the panel's default.
    if (model.starts_with("FT-991"))
        return RadioPower{PowerMode::RawCat, "EX048", 9, {}};
    // Older Yaesu CAT is binary, and the menu numbers differ from model to model.
    return std::nullopt;
}

void ApplyRadioPower(const RadioPower& power, RigSettings& settings) {
    settings.Mode = power.mode;
    if (power.mode != PowerMode::RawCat)
        return;
    settings.GetHeader = power.header;
    settings.SetHeader = power.header;
    settings.StrLen = power.answerLength;
    settings.Terminator.assign(1, ';');
}

} // namespace tarvex
