/*
 * Carries test commands from a named pipe to the server's window, one client at a time. Start
 * claims the pipe and leaves a detached thread in Serve, which reads a line, waits for the window
 * to answer it, writes the answer back and disconnects before the next client.
 */
#include "tests/windows/server/ControlPipe.h"

#include "tests/windows/FakeOmniRigProcess.h"

#include <thread>

namespace tarvex::test::fake {

namespace {

constexpr DWORD BufferSize = 64 * 1024;

// The first-instance flag makes creation fail when the name is already taken, which is how Start
// detects another fake.
HANDLE CreateInstance(bool first) {
    return CreateNamedPipeW(FakeOmniRigPipeName,
                            PIPE_ACCESS_DUPLEX | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                            BufferSize, BufferSize, 0, nullptr);
}

void Serve(HWND window, HANDLE pipe) {
    for (;;) {
        // A client may connect before this call is made; that is reported as an error but is a
        // working connection.
        if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
            ControlPipe::Request request;
            char byte = 0;
            DWORD read = 0;
            while (ReadFile(pipe, &byte, 1, &read, nullptr) && read == 1 && byte != '\n')
                request.line += byte;
            // Blocks until the window's thread has handled the message, so the request can live on
            // this thread's stack.
            SendMessageW(window, ControlPipe::CommandMessage, 0, reinterpret_cast<LPARAM>(&request));
            request.answer += '\n';
            DWORD written = 0;
            WriteFile(pipe, request.answer.data(), static_cast<DWORD>(request.answer.size()), &written,
                      nullptr);
            // Disconnecting discards unread data, so this first waits until the client has read
            // the answer.
            FlushFileBuffers(pipe);
        }
        DisconnectNamedPipe(pipe);
    }
}

} // namespace

bool ControlPipe::Start(HWND window) {
    HANDLE pipe = CreateInstance(true);
    if (pipe == INVALID_HANDLE_VALUE)
        return false;
    // Serves until the process ends.
    std::thread(Serve, window, pipe).detach();
    return true;
}

} // namespace tarvex::test::fake
