/*
 * Runs the fake OmniRig server as a separate process and talks to it over its named pipe. Starting
 * and stopping both rest on the same exchange: a command that gets an answer shows that the server
 * is up, and one that gets none within its wait is taken to mean that it is gone. Each exchange
 * opens its own connection, sends one line, reads one line and closes.
 */
#include "tests/windows/FakeOmniRigProcess.h"

#include <algorithm>
#include <thread>

namespace tarvex::test {

using namespace std::chrono_literals;

std::filesystem::path BesideThisProgram(const wchar_t* name) {
    std::wstring path(MAX_PATH, L'\0');
    // The function returns the length without the terminator, so the resize cuts off the unused
    // padding.
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return std::filesystem::path(path).parent_path() / name;
}

std::optional<std::string> AskFakeOmniRig(const std::string& command, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    HANDLE pipe = INVALID_HANDLE_VALUE;
    // The server serves one connection at a time and may still be starting.
    while ((pipe = CreateFileW(FakeOmniRigPipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               0, nullptr)) == INVALID_HANDLE_VALUE) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
    const std::string line = command + "\n";
    DWORD written = 0;
    std::optional<std::string> answer;
    if (WriteFile(pipe, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) {
        std::string text;
        char byte = 0;
        DWORD read = 0;
        // Without a closing newline the collected text is discarded and the answer stays empty.
        while (ReadFile(pipe, &byte, 1, &read, nullptr) && read == 1) {
            if (byte == '\n') {
                answer = text;
                break;
            }
            text += byte;
        }
    }
    CloseHandle(pipe);
    return answer;
}

std::string Ask(const std::string& command) {
    const auto answer = AskFakeOmniRig(command);
    return answer ? *answer : "<no fake server answers>";
}

std::vector<std::string> FakeOmniRigWrites(int rig) {
    std::vector<std::string> writes;
    const std::string all = Ask(rig == 1 ? "writes" : "rig 2 writes");
    // Splits at the tabs. With "a\tb", end is 1, then find returns npos, which min turns into 3,
    // and start becomes 4 and ends the loop. An empty answer gives an empty list, not one empty
    // entry.
    for (std::size_t start = 0; !all.empty() && start <= all.size();) {
        const std::size_t end = std::min(all.find('\t', start), all.size());
        writes.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return writes;
}

namespace {

// Starts the command line; nothing, with the error in GetLastError(), when it cannot.
std::optional<PROCESS_INFORMATION> StartProgram(std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, which is why the string is taken by value
    // and passed as a mutable buffer.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return std::nullopt;
    return process;
}

} // namespace

DWORD RunProgram(std::wstring commandLine) {
    const auto process = StartProgram(std::move(commandLine));
    if (!process)
        return GetLastError();
    // A program still running after this wait is not ended; the exit code read for it is
    // STILL_ACTIVE.
    WaitForSingleObject(process->hProcess, 60000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process->hProcess, &exitCode);
    CloseHandle(process->hThread);
    CloseHandle(process->hProcess);
    return exitCode;
}

DWORD RunFakeOmniRig(const std::wstring& option) {
    // The quotes keep a directory name with spaces from splitting the program path.
    const std::wstring program = L"\"" + BesideThisProgram(L"FakeOmniRig.exe").wstring() + L"\"";
    if (!option.empty())
        return RunProgram(program + L" " + option);
    const auto process = StartProgram(program);
    if (!process)
        return GetLastError();
    // Closing the handles does not end the process; the server runs on until it is told to quit.
    CloseHandle(process->hThread);
    CloseHandle(process->hProcess);
    // The question doubles as the readiness check, since asking retries until the pipe exists or
    // the default wait runs out.
    return AskFakeOmniRig("sinks") ? 0 : 1;
}

void StopFakeOmniRig() {
    if (!AskFakeOmniRig("quit", 200ms))
        return;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The answer to "quit" comes before the process has ended, so this polls until nothing
    // answers, for about 10 s at most.
    while (AskFakeOmniRig("sinks", 100ms) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
}

} // namespace tarvex::test
