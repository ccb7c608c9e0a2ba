#pragma once

#include "settings/RigSettings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarvex {

// The power settings that work for one radio: the rig server's own control, or raw CAT with the family's
// power command (the same header reads and sets it, ";" ends it).
struct RadioPower {
    PowerMode mode = PowerMode::RawCat;
    std::string header;
    std::int32_t answerLength = 0;
    // Why the server's own control is not chosen, for the operator; empty when there is nothing to say.
    std::string note;

    friend bool operator==(const RadioPower&, const RadioPower&) = default;
};

// The power settings for a radio by its Hamlib model number, as its family in HamlibFamilies has them, or
// nothing for a radio whose power command is not known there.
std::optional<RadioPower> PowerForRadio(int model);

// The settings with the radio's power settings in place.
void ApplyRadioPower(const RadioPower& power, RigSettings& settings);

} // namespace tarvex
