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

// The models of a Hamlib, as its rigctld lists them (`rigctld -l`), in its order: the rigctld chosen (a
// path), or the one on PATH when none is. Raises std::runtime_error saying why when it is missing or fails.
std::vector<HamlibModel> LoadHamlibModels(const std::string& rigctld);

} // namespace tarvex
