#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

// One radio model as the installed Hamlib lists it.
struct HamlibModel {
    int number = 0;
    std::string maker;
    std::string name;
    std::string status; // "Stable", "Beta", "Alpha", "Untested" ...

    friend bool operator==(const HamlibModel&, const HamlibModel&) = default;
};

// Reads the table that `rigctl -l` prints: a header line naming the columns ("Rig #", "Mfg", "Model",
// "Version", "Status", ...) and one line per model in those columns. Lines that do not fit are skipped.
std::vector<HamlibModel> ParseRigList(std::string_view listing);

// The models of the installed Hamlib, read from `rigctl -l`, in its order. Raises std::runtime_error
// naming the package when rigctl is missing or fails.
std::vector<HamlibModel> LoadHamlibModels();

} // namespace tarvex
