#pragma once

#include <string_view>

namespace tarvex::catsim {

// The radios catsim can be, each with the Hamlib model that drives the real one.
struct RadioModel {
    std::string_view name;
    int hamlibModel;
};

inline constexpr RadioModel RadioModels[] = {
    {"ft991", 1035},
    {"ic7300", 3073},
    {"ts590sg", 2037},
    {"ftdx101d", 1040},
};

inline constexpr std::string_view DefaultRadio = "ft991";

inline const RadioModel* FindRadioModel(std::string_view name) {
    for (const RadioModel& model : RadioModels)
        if (model.name == name)
            return &model;
    return nullptr;
}

} // namespace tarvex::catsim
