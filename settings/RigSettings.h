#pragma once

#include "rig/RigLinkSettings.h"

#include <array>
#include <cstdint>
#include <string>

namespace tarvex {

// The wattages of the seven power buttons, held as text and numbered 1 to 7.
class PowerButtonValues {
public:
    static constexpr int Count = 7;

    std::string& operator[](int button) { return values_.at(static_cast<std::size_t>(button - 1)); }
    const std::string& operator[](int button) const {
        return values_.at(static_cast<std::size_t>(button - 1));
    }

    friend bool operator==(const PowerButtonValues&, const PowerButtonValues&) = default;

private:
    std::array<std::string, Count> values_{"100", "100", "100", "100", "100", "100", "100"};
};

// How the transmit power is read and set: with the raw CAT commands of the settings, sent through the rig
// server, or through the rig server's own power control in whole watts (rigctld, flrig).
enum class PowerMode { RawCat, Server };

// The process's one settings record; the member initialisers are the defaults of a missing file.
struct RigSettings {
    std::string SetHeader = "EX048";    // command header that sets power
    std::string GetHeader = "EX048";    // command header that asks for power
    std::string Terminator = ";";       // command terminator
    std::int32_t StrLen = 9;            // expected answer length in bytes
    bool Inverted = true;               // invert the split command while VFO B is active
    PowerButtonValues PButton;          // whole watts, buttons 1 .. 7
    PowerMode Mode = PowerMode::RawCat; // how the power is read and set

    friend bool operator==(const RigSettings&, const RigSettings&) = default;
};

// The main window's remembered place and on-top choice.
struct WindowPlacement {
    std::int32_t Left = 500;
    std::int32_t Top = 200;
    bool OnTop = false;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

} // namespace tarvex
