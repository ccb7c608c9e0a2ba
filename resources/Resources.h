#pragma once

namespace tarvex {

// The embedded LCD font, registered from memory at start-up, and the program icon.
inline constexpr const char* LcdFontResource = ":/fonts/RigLCD.ttf";
inline constexpr const char* LcdFontFamily = "RigLCD_1";
inline constexpr const char* ProgramIconResource = ":/icons/tarvex.png";

// Makes the resources above available. The bundle lives in a static library, which the linker
// would otherwise drop, so call this once at start-up before the first use.
void InitTarvexResources();

} // namespace tarvex
