#pragma once

// What the tests of tarvex.exe share, as built and as packed: its settings file, the panel's controls, its
// power bar and a started panel that shows the out-of-process fake OmniRig's radio.

#include "tests/windows/gui/PanelDriver.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tarvex::test {

inline constexpr std::uint32_t Lime = 0x00FF00;
inline constexpr std::uint32_t Red = 0xFF0000;

// The panel's controls at their design places, in client coordinates.
inline constexpr ClientRect ProgressBar1{0, 0, 281, 9};
inline constexpr ClientRect Label1{164, 25, 28, 13}; // "SPLIT"
inline constexpr ClientRect Label7{200, 27, 81, 9};  // split status
inline constexpr ClientRect Label2{40, 30, 118, 25}; // VFO A frequency
inline constexpr ClientRect Label3{0, 43, 33, 13};   // "VFO-A"
inline constexpr ClientRect Label8{164, 43, 32, 13}; // "VFO-B"

// A folder named as a user's name names %LOCALAPPDATA%: letters of several scripts, most of them outside any
// one ANSI code page.
inline constexpr const wchar_t* SeveralScriptsFolderName = L"Ji\u0159\u00ed M\u00fcller \u5c71\u7530";

// A settings file: the simulated radios' power menu, buttons 5 .. 100 W, the panel at 100, 100, the split
// inversion as given, the rig server, then `more`.
void WriteSettings(const std::filesystem::path& file, bool inverted, const std::string& more = {},
                   const std::string& server = "omnirig");

// Waits until the panel shows a radio: VFO A receiving, split off. False (and a test failure) when it does
// not.
bool ShowsReadout(RunningPanel& panel);

// Starts the program and waits until its panel shows the fake radio. Nothing (and a test failure) when it
// does not. The fake server must be registered.
std::unique_ptr<RunningPanel> StartShowingReadout(const std::filesystem::path& program);

// Where the power bar's fill ends: the last column of its middle row unlike the empty groove, sampled at the
// bar's right end (empty below 98 %).
int BarEnd(const PanelImage& image, std::uint32_t empty);

// A variable of the environment, empty when it is not set.
std::wstring FromEnvironment(const wchar_t* name);

// With a settings file beside the program: starts it, turns split inversion off in the settings dialog,
// closes it, then starts and closes it once more. Expects the panel placed as stored each time and the file
// beside the program to take the change, keep a section of the operator's own and load back the same.
void ExpectSettingsKeptBesideTheProgram(const std::filesystem::path& program);

} // namespace tarvex::test
