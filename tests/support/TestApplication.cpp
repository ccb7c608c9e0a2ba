/*
 * Makes the Qt application once for the whole test run, starting a private X display first if
 * needed. DISPLAY must be set before make_ runs, and the application must end before its display
 * does.
 */
#include "tests/support/TestApplication.h"

#include "tests/support/VirtualDisplay.h"

namespace tarvex::test {

ApplicationEnvironment::ApplicationEnvironment(Factory make) : make_(std::move(make)) {}

// Defined here because unique_ptr needs the complete VirtualDisplay to delete it, and the header
// only declares it.
ApplicationEnvironment::~ApplicationEnvironment() = default;

void ApplicationEnvironment::SetUp() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!qEnvironmentVariableIsSet("DISPLAY") && (platform.isEmpty() || platform == "xcb")) {
        display_ = std::make_unique<VirtualDisplay>();
        qputenv("DISPLAY", QByteArray::fromStdString(display_->Name()));
    }
    application_ = make_(argc_, argv_.data());
}

void ApplicationEnvironment::TearDown() {
    application_.reset();
    if (display_)
        qunsetenv("DISPLAY");
    display_.reset();
}

} // namespace tarvex::test
