#pragma once

#include "tests/support/SimulatedRadio.h"

#include <string>
#include <string_view>

namespace tarvex::test {

// One of catsim's radios as the tests drive it. The tables of radios in the tests take their radios from
// here and add their own columns.
struct TestRadio {
    // catsim's name for it ("ts590sg").
    std::string_view catsimName;
    // The raw CAT power command of its family and the length of the radio's answer to it; "" and 0 where the
    // radio's CAT is binary.
    std::string_view powerHeader;
    int powerAnswerLength;

    // The Hamlib model that drives the real radio, as catsim knows it.
    int HamlibModel() const;
    // The [PowerCMD] keys of the raw power command: its headers, terminator and answer length.
    std::string RawCatPowerKeys() const;
    // The simulated radio as this one, behind a rigctld with its model.
    SimulatedRadio::Options Simulated() const;
};

inline constexpr TestRadio Ft991{"ft991", "EX048", 9};
inline constexpr TestRadio Ic7300{"ic7300", "", 0};
inline constexpr TestRadio Ts590sg{"ts590sg", "PC", 6};
inline constexpr TestRadio Ftdx101d{"ftdx101d", "PC", 6};

} // namespace tarvex::test
