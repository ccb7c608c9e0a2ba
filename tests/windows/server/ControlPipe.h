#pragma once

// The fake's test door: a local named pipe that takes one command line per connection and answers one line.
// A thread of its own waits on the pipe and hands each command to the server's window, so that the server's
// state is only touched on its own thread.

#include <string>
#include <windows.h>

namespace tarvex::test::fake {

class ControlPipe {
public:
    static constexpr UINT CommandMessage = WM_APP + 1;

    // What the window receives (as lParam of CommandMessage) and fills in.
    struct Request {
        std::string line;
        std::string answer;
    };

    // Starts serving; false when another fake already owns the pipe.
    static bool Start(HWND window);
};

} // namespace tarvex::test::fake
