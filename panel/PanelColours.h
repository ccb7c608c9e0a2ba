#pragma once

#include <cstdint>

namespace tarvex {

// The five fixed colours of the readout, as 0xRRGGBB.
enum class PanelColour : std::uint32_t {
    Black = 0x000000,
    Red = 0xFF0000,
    Lime = 0x00FF00,
    Yellow = 0xFFFF00,
    White = 0xFFFFFF,
};

} // namespace tarvex
