#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvex {

// Hamlib numbers its radio models by back end: the back end's number times 1000, plus the model's own.
inline constexpr int HamlibModelsPerBackend = 1000;

// Hamlib's model that speaks to a rigctld over the network instead of to a radio.
inline constexpr int HamlibNetworkModel = 2;

// How the panel best reads and sets a radio's transmit power.
struct FamilyPower {
    bool throughServer = false; // the rig server's own control, in watts
    std::string_view header;    // otherwise raw CAT: the command that reads and sets it, ";" ends it
    int answerLength = 0;       // the length of its answer, ";" included
};

// A model whose power settings differ from its family's.
struct ModelPower {
    int model = 0;
    FamilyPower power;
};

// The radios that one Hamlib back end drives, and what the panel must know of them: the one place where
// radio makers are told apart.
struct HamlibFamily {
    int backend = 0;
    std::string_view name;   // the back end's name
    std::string_view radios; // whose radios it drives, for the operator
    // rigctld's read of the power level sets the radio's power: the panel never makes that read.
    bool powerReadSetsRadio = false;
    // For all its models but those listed; nothing where no command works for all of them.
    std::optional<FamilyPower> power;
    std::span<const ModelPower> models;

    // The power settings for one of its models, or nothing when they are not known here.
    std::optional<FamilyPower> PowerOf(int model) const;
    // "Hamlib's Kenwood back end (Kenwood, Elecraft, ...)", for the operator.
    std::string Described() const;
};

// Every family known here, by back end.
std::span<const HamlibFamily> HamlibFamilies();

// The family of a Hamlib model number, or nullptr for a back end not known here.
const HamlibFamily* FamilyOfModel(int model);

} // namespace tarvex
