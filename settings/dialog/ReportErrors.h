#pragma once

#include <exception>
#include <functional>

namespace tarvex {

// Shows an error to the operator (the program's error box).
using ErrorReporter = std::function<void(const std::exception&)>;

// Runs an input handler and hands whatever it raises to `report`, so that no error unwinds through Qt.
template <class Handler> void RunReportingErrors(Handler&& handler, const ErrorReporter& report) {
    try {
        handler();
    } catch (const std::exception& error) {
        report(error);
    }
}

} // namespace tarvex
