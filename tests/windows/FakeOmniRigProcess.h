#pragma once

// The test side of the out-of-process fake OmniRig (FakeOmniRig.exe beside the test program): starting,
// registering and stopping it, and its control pipe, one command line out and one answer line back.
// Commands: "dial A|B HZ", "tune A|B HZ" (a dial the server does not report), "split on|off", "power WATTS",
// "menu HEADER DIGITS", "status", "writes" (every write in order, tab-separated), "clear", "state" ("FreqA
// FreqB Vfo Split Mode Power"), "sinks", "quit". They go to Rig1, or to Rig2 after "rig 2 ".

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace tarvex::test {

inline constexpr const wchar_t* FakeOmniRigPipeName = L"\\\\.\\pipe\\TarvexFakeOmniRig";

// A file in the directory of the running test program.
std::filesystem::path BesideThisProgram(const wchar_t* name);

// The answer, or nothing when no fake server answers within the wait.
std::optional<std::string> AskFakeOmniRig(const std::string& command,
                                          std::chrono::milliseconds wait = std::chrono::seconds(10));
// The answer, or a text saying that no server answered.
std::string Ask(const std::string& command);
// The server's record of the writes to rig 1 or 2, in order.
std::vector<std::string> FakeOmniRigWrites(int rig = 1);

// Runs the command line to its end (at most 60 s): its exit code, or the error that kept it from starting.
DWORD RunProgram(std::wstring commandLine);

// Runs FakeOmniRig.exe with the option ("/RegServer", "/UnregServer") and returns its exit code; with no
// option, leaves the server running and returns 0 once it answers.
DWORD RunFakeOmniRig(const std::wstring& option);
// Ends a running fake server and waits until it is gone.
void StopFakeOmniRig();

} // namespace tarvex::test
