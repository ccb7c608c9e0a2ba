#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

struct xcb_connection_t;

namespace tarvex::test {

// Another program's windows on the X display of $DISPLAY, handled as a window manager would: found by the
// process that owns them, moved, and asked to close.
class X11Windows {
public:
    struct Window {
        std::uint32_t id = 0;
        std::string title; // _NET_WM_NAME, UTF-8
        int x = 0;         // on the screen, in the display's pixels
        int y = 0;
    };

    // Raises std::runtime_error when the display cannot be reached.
    X11Windows();
    ~X11Windows();
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    // The shown top-level window of the process `pid` titled `title`, or nothing.
    std::optional<Window> Find(pid_t pid, const std::string& title);
    void Move(const Window& window, int x, int y);
    // The window manager's close request (WM_DELETE_WINDOW), as a click on a title bar's close button.
    void AskToClose(const Window& window);

private:
    std::uint32_t Atom(const char* name);
    std::optional<std::string> Property(std::uint32_t window, const char* name, const char* type);

    xcb_connection_t* connection_;
    std::uint32_t root_ = 0;
};

} // namespace tarvex::test
