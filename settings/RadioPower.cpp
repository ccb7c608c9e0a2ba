#include "settings/RadioPower.h"

#include "rig/HamlibFamilies.h"

namespace tarvex {

std::optional<RadioPower> PowerForRadio(int model) {
    const HamlibFamily* family = FamilyOfModel(model);
    const std::optional<FamilyPower> power = family != nullptr ? family->PowerOf(model) : std::nullopt;
    if (!power)
        return std::nullopt;
    if (power->throughServer)
        return RadioPower{PowerMode::Server, {}, 0, {}};
    return RadioPower{
        PowerMode::RawCat, std::string(power->header), power->answerLength,
        family->powerReadSetsRadio
            ? "rigctld's own power read would change this radio's power, so the panel reads it with raw CAT"
            : ""};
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
