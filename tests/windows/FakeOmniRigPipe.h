#pragma once

// The test side of the fake OmniRig server's control pipe: one command line out, one answer line back.
// Commands: "dial A|B HZ", "split on|off", "power WATTS", "menu HEADER DIGITS", "status", "writes" (every
// write in order, tab-separated), "clear", "state" ("FreqA FreqB Vfo Split Mode Power"), "sinks", "quit".

#include <chrono>
#include <optional>
#include <string>
#include <windows.h>

namespace tarvex::test {

inline constexpr const wchar_t* FakeOmniRigPipeName = L"\\\\.\\pipe\\TarvexFakeOmniRig";

// The answer, or nothing when no fake server answers within the wait.
std::optional<std::string> AskFakeOmniRig(const std::string& command,
                                          std::chrono::milliseconds wait = std::chrono::seconds(10));

} // namespace tarvex::test
