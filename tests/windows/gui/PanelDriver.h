#pragma once

// Drives a running tarvex.exe from outside, as an operator would: finds its panel, reads its pixels off the
// screen, clicks with the system's mouse and types with its keyboard. Win32 only, so that it tests the
// program as shipped.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace tarvex::test {

// A rectangle in the panel's client coordinates (the 281 x 73 area inside the frame).
struct ClientRect {
    int x, y, width, height;
};

// Screen pixels of the panel's client area as 0xRRGGBB.
class PanelImage {
public:
    PanelImage(int width, int height, std::vector<std::uint32_t> pixels);
    std::uint32_t At(int x, int y) const;
    // How many pixels inside the rectangle have about this colour: smoothed text has few exact ones.
    int Count(const ClientRect& rect, std::uint32_t rgb) const;
    bool SameIn(const PanelImage& other, const ClientRect& rect) const;

private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

class RunningPanel {
public:
    // Starts the program; it must have opened its panel when the constructor returns.
    explicit RunningPanel(const std::filesystem::path& program);
    ~RunningPanel();
    RunningPanel(const RunningPanel&) = delete;
    RunningPanel& operator=(const RunningPanel&) = delete;

    // The panel window (titled "Rig1"), once it is shown, or nullptr.
    HWND Panel(std::chrono::milliseconds wait = std::chrono::seconds(20));
    // Another top-level window of the program (a message box), once it is shown, or nullptr.
    HWND OtherWindow(std::chrono::milliseconds wait = std::chrono::seconds(20));
    // A top-level window of the program whose title starts so, once it is shown, or nullptr.
    HWND WindowTitled(const std::wstring& title, std::chrono::milliseconds wait = std::chrono::seconds(20));

    PanelImage Capture();
    void Click(int clientX, int clientY, bool right = false);
    // A left click on another window of the program, in its client coordinates.
    void ClickIn(HWND window, int clientX, int clientY);
    void Keys(const std::vector<WORD>& keys, bool withControl = false);

    // The exit code once the program has ended within the wait.
    std::optional<DWORD> WaitForExit(std::chrono::milliseconds wait);
    // Closes the panel as the window manager would, and waits for the program to end.
    void Close();

private:
    std::vector<HWND> VisibleWindows() const;

    PROCESS_INFORMATION process_{};
    HWND panel_ = nullptr;
};

// Repeats check until it holds or the wait is over; returns the last result.
template <typename Check>
bool Eventually(Check check, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!check()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Sleep(50);
    }
    return true;
}

// The text the system clipboard holds, or empty.
std::string ClipboardText();

} // namespace tarvex::test
