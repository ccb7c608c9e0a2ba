#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace tarvex {

// The program's two message boxes, both titled with the application's title and closed with OK: the plain
// one, and the error box with the stop icon.

// The text the error box shows: the message, with "." added when its last character sorts after "."
// (compared as bytes, so every non-ASCII UTF-8 ending gets one too).
std::string ErrorBoxText(std::string_view message);

void ShowMessageBox(std::string_view message);
// Shows ErrorBoxText(message).
void ShowErrorBox(std::string_view message);

// Shows the error that is being handled (call it inside a catch block).
void ShowCurrentError();

// Runs a handler of the operator's input, a menu or a timer. What it lets through is shown in the error box
// and goes no further, so no C++ error unwinds through Qt.
template <typename Handler> void RunGuarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ShowCurrentError();
    }
}

// The handler wrapped in RunGuarded, ready to be connected to a signal or a timer.
template <typename Handler> auto Guarded(Handler handler) {
    return [handler = std::move(handler)]() noexcept { RunGuarded(handler); };
}

} // namespace tarvex
