/*
 * Sends one command line over the fake server's named pipe and returns the line that comes back,
 * using a new connection for each command.
 */
#include "tests/windows/FakeOmniRigPipe.h"

#include <thread>

namespace tarvex::test {

std::optional<std::string> AskFakeOmniRig(const std::string& command, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    HANDLE pipe = INVALID_HANDLE_VALUE;
    // The server serves one connection at a time and may still be starting.
    while ((pipe = CreateFileW(FakeOmniRigPipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               0, nullptr)) == INVALID_HANDLE_VALUE) {
        // Checked only after a failed attempt, so even a zero wait tries once. It limits the
        // connecting, not the read that follows.
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string line = command + "\n";
    DWORD written = 0;
    std::optional<std::string> answer;
    if (WriteFile(pipe, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) {
        std::string text;
        char byte = 0;
        DWORD read = 0;
        // Only a line ended by a newline counts: if the pipe closes earlier, the partial text is
        // dropped.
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

} // namespace tarvex::test
