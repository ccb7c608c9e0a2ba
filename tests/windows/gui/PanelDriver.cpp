/*
 * Each operation works on the started process or on its windows, found by walking the top-level
 * windows and keeping the visible ones of that process id. Lookups poll through Eventually, and
 * Panel() stores the handle it finds; Capture(), Click() and Close() act on that stored handle, so
 * Panel() has to succeed before them. Capture() copies screen pixels into a PanelImage, which is
 * then compared by colour or against another capture. Clicks and keys enter the system's input
 * queue, so they reach whatever window is under the pointer or has the focus.
 */
#include "tests/windows/gui/PanelDriver.h"

#include <algorithm>
#include <thread>

namespace tarvex::test {

namespace {

// The panel draws its own frame this wide around the client area.
constexpr int FrameWidth = 3;

struct Search {
    DWORD processId;
    std::vector<HWND> windows;
};

// EnumWindows calls this once per top-level window, with the address of the Search that
// VisibleWindows() keeps on its stack. Returning TRUE keeps the walk going, so the list holds
// every match in enumeration order.
BOOL CALLBACK Collect(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == search.processId && IsWindowVisible(window))
        search.windows.push_back(window);
    return TRUE;
}

std::wstring Title(HWND window) {
    // Zeroed first, so a failed read gives an empty title; a longer title is cut to 255
    // characters.
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return title;
}

// The panel's title is the program's alone, as an error box's is; but the panel has no caption bar.
bool IsPanel(HWND window) {
    // WS_CAPTION is two style bits together, so the test compares against the whole mask: a window
    // with just a thin border still counts as one without a caption bar.
    return Title(window) == L"Tarvex" && (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) != WS_CAPTION;
}

INPUT MouseInput(DWORD flags, LONG x = 0, LONG y = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
    input.mi.dwFlags = flags;
    return input;
}

INPUT KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Each of the three colour channels may differ by up to 64. Against 0x00FF00, 0x00C000 passes (255
// - 192 = 63) and 0x00BE00 does not (65). The top byte is ignored.
bool Near(std::uint32_t pixel, std::uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((rgb >> shift) & 0xFF);
        if (a - b > 64 || b - a > 64)
            return false;
    }
    return true;
}

void Send(INPUT input) {
    SendInput(1, &input, sizeof input);
    // Let the program take each step as a person's hand would give it.
    Sleep(30);
}

void ClickOnScreen(int x, int y, bool right) {
    // Absolute mouse moves take 0 .. 65535 across the primary screen, not pixels. On a screen 1024
    // wide, x = 1023 becomes 65535 and x = 512 becomes 32800.
    const LONG absoluteX = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    const LONG absoluteY = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    Send(MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, absoluteX, absoluteY));
    // The button events carry no position: they act where the move above has put the pointer, so
    // the move must come first.
    Send(MouseInput(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN));
    Send(MouseInput(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP));
}

} // namespace

PanelImage::PanelImage(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

// Outside the image this gives a value with its top byte set, which no captured pixel has, since
// Capture() clears that byte. An empty image can therefore be read at any place.
std::uint32_t PanelImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0xFFFFFFFFu;
    return pixels_[static_cast<std::size_t>(y * width_ + x)];
}

int PanelImage::Count(const ClientRect& rect, std::uint32_t rgb) const {
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            count += Near(At(x, y), rgb);
    return count;
}

// Compares exactly, without Count's tolerance. Two empty images are the same everywhere, while an
// empty one differs from a real one wherever the rectangle touches the real one.
bool PanelImage::SameIn(const PanelImage& other, const ClientRect& rect) const {
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            if (At(x, y) != other.At(x, y))
                return false;
    return true;
}

RunningPanel::RunningPanel(const std::filesystem::path& program) {
    // Quoted so that a path with spaces stays one argument, and kept in a non-const string because
    // CreateProcessW may write into the command line buffer.
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    const std::wstring directory = program.parent_path().wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(),
                   &startup, &process_);
}

// Ends the program in steps: nothing if it never started, a polite Close() if it still runs, and
// termination if it outlives the wait in there. The handles go last because each step before needs
// the process handle.
RunningPanel::~RunningPanel() {
    if (!process_.hProcess)
        return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
        Close();
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

std::vector<HWND> RunningPanel::VisibleWindows() const {
    Search search{process_.dwProcessId, {}};
    // EnumWindows returns after the last callback, so the pointer to the local Search stays valid
    // throughout.
    EnumWindows(&Collect, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

// Once a panel was found its handle is kept, so a later call succeeds on its first check, even if
// the window is no longer visible.
HWND RunningPanel::Panel(std::chrono::milliseconds wait) {
    Eventually(
        [this] {
            for (HWND window : VisibleWindows())
                if (IsPanel(window))
                    panel_ = window;
            return panel_ != nullptr;
        },
        wait);
    return panel_;
}

// A prefix match: "Settings" also finds "Settings - x", but a window title shorter than the one
// asked for never matches.
HWND RunningPanel::WindowTitled(const std::wstring& title, std::chrono::milliseconds wait) {
    HWND found = nullptr;
    Eventually(
        [&] {
            for (HWND window : VisibleWindows())
                if (Title(window).compare(0, title.size(), title) == 0)
                    found = window;
            return found != nullptr;
        },
        wait);
    return found;
}

HWND RunningPanel::OtherWindow(std::chrono::milliseconds wait) {
    HWND other = nullptr;
    Eventually(
        [&] {
            for (HWND window : VisibleWindows())
                if (!IsPanel(window) && !Title(window).empty())
                    other = window;
            return other != nullptr;
        },
        wait);
    return other;
}

// Reads the screen, not the window, so anything lying over the panel is captured with it. Without
// a panel, or with one no larger than its frame, the image is empty. A window of 287 x 79 gives
// 281 x 73 pixels.
PanelImage RunningPanel::Capture() {
    RECT frame{};
    if (!panel_ || !GetWindowRect(panel_, &frame) || frame.right - frame.left <= 2 * FrameWidth ||
        frame.bottom - frame.top <= 2 * FrameWidth)
        return PanelImage(0, 0, {});
    const int left = frame.left + FrameWidth;
    const int top = frame.top + FrameWidth;
    const int width = frame.right - frame.left - 2 * FrameWidth;
    const int height = frame.bottom - frame.top - 2 * FrameWidth;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY);
    // GetDIBits needs the bitmap selected out of the device context, and so does DeleteObject
    // below.
    SelectObject(memory, old);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // The negative height puts the top row first, which is the order At() indexes by.
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so width * height elements hold the whole bitmap.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    for (auto& pixel : pixels)
        pixel &= 0xFFFFFFu; // BGRA in memory is 0xAARRGGBB as a number
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return PanelImage(width, height, std::move(pixels));
}

void RunningPanel::Click(int clientX, int clientY, bool right) {
    RECT frame{};
    GetWindowRect(panel_, &frame);
    ClickOnScreen(frame.left + FrameWidth + clientX, frame.top + FrameWidth + clientY, right);
}

// Other windows have a frame of the system's own size, so Windows does the conversion here instead
// of FrameWidth.
void RunningPanel::ClickIn(HWND window, int clientX, int clientY) {
    POINT point{clientX, clientY};
    ClientToScreen(window, &point);
    ClickOnScreen(point.x, point.y, false);
}

// The keys go to the window with the focus, pressed and released one after another. Control is
// held around the whole list: {'C'} with it gives Control down, C down, C up, Control up.
void RunningPanel::Keys(const std::vector<WORD>& keys, bool withControl) {
    if (withControl)
        Send(KeyInput(VK_CONTROL, false));
    for (WORD key : keys) {
        Send(KeyInput(key, false));
        Send(KeyInput(key, true));
    }
    if (withControl)
        Send(KeyInput(VK_CONTROL, true));
}

// Nothing comes back on a timeout or a failed wait. The process handle stays open until the
// destructor, so the exit code can be asked for again after Close().
std::optional<DWORD> RunningPanel::WaitForExit(std::chrono::milliseconds wait) {
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(wait.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD exitCode = 0;
    GetExitCodeProcess(process_.hProcess, &exitCode);
    return exitCode;
}

void RunningPanel::Close() {
    // Posted, not sent, so a program that is slow to answer cannot block the test here; the wait
    // below is what limits the time.
    if (panel_)
        PostMessageW(panel_, WM_CLOSE, 0, 0);
    WaitForExit(std::chrono::seconds(10));
}

std::string ClipboardText() {
    std::string text;
    // Another program may hold the clipboard open at this moment; the result is then empty, so
    // callers ask repeatedly.
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            // With -1 as the length the size includes the closing NUL: "OK" gives 3, the string is
            // resized to 2, and the second call puts the NUL on the string's own terminator.
            const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
            text.resize(static_cast<std::size_t>(std::max(size - 1, 0)));
            WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
            // The data belongs to the clipboard, so it is unlocked but not freed.
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

} // namespace tarvex::test
