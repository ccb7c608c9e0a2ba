/*
 * Gives the window tests their common ground: one application object that outlasts the tests,
 * automatic answers to message boxes, a settings file in a temporary directory and a factory for
 * an in-memory server. The answering runs on a timer in the event loop, so it also works while a
 * box's own modal loop holds up the test. The settings file is read from disk again at each
 * lookup, so a test sees what was written last.
 */
#include "tests/ui/mainwindow/PanelTestSupport.h"

#include "app/TarvexApplication.h"
#include "tests/support/Files.h"
#include "tests/support/VirtualDisplay.h"

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>

namespace tarvex::test {

namespace {

// Widgets need one application object for the whole test program; it is the program's own.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Tests that name no platform run on a real X display: the one given, or one of their own.
        if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            display_.emplace();
        // Comes after the display, because the application connects to it while it is being
        // constructed.
        application_ = std::make_unique<TarvexApplication>(argc_, argv_.data());
    }
    void TearDown() override {
        // The reverse of SetUp: the application drops its display connection before the display
        // goes away.
        application_.reset();
        display_.reset();
    }

private:
    // Qt keeps a reference to argc and the argv pointer for as long as the application lives, so
    // both are members, declared before application_.
    int argc_ = 1;
    char name_[16] = "tarvex_tests";
    std::array<char*, 2> argv_{name_, nullptr};
    std::optional<VirtualDisplay> display_;
    std::unique_ptr<TarvexApplication> application_;
};

// Registered during static initialisation, before main runs the tests; gtest owns the object and
// deletes it.
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Strips spaces only, not tabs. For " ab " the first kept index is 1 and the last is 2, so 2
// characters remain.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

MessageBoxWatcher::MessageBoxWatcher() {
    QObject::connect(&poll_, &QTimer::timeout, [this] { AnswerOpenBoxes(); });
    poll_.start(20);
}

MessageBoxWatcher::~MessageBoxWatcher() = default;

std::vector<QString> MessageBoxWatcher::Texts() const {
    std::vector<QString> texts;
    for (const Box& box : boxes_)
        texts.push_back(box.text);
    return texts;
}

void MessageBoxWatcher::AnswerOpenBoxes() {
    // Collected before the first answer, so that the count is of boxes open together.
    std::vector<QMessageBox*> open;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
            open.push_back(box);
    mostOpenAtOnce_ = std::max(mostOpenAtOnce_, static_cast<int>(open.size()));
    for (QMessageBox* box : open) {
        // Recorded before the click, since answering closes the box.
        boxes_.push_back({box->windowTitle(), box->text(), box->icon()});
        box->defaultButton() != nullptr ? box->defaultButton()->click() : box->accept();
    }
}

void PrintTo(const MessageBoxWatcher::Box& box, std::ostream* out) {
    *out << '"' << box.text.toStdString() << '"';
}

TempSettingsFile::TempSettingsFile() {
    if (!directory_.isValid())
        throw std::runtime_error("cannot create a temporary directory");
}

std::filesystem::path TempSettingsFile::Path() const {
    return std::filesystem::path(directory_.path().toStdString()) / "RuzUzivezi.ini";
}

void TempSettingsFile::Write(const std::string& contents) const {
    WriteFile(Path(), contents);
}

std::string TempSettingsFile::Read() const {
    return ReadFile(Path());
}

// The first match wins, and section and key must match in case. The line is split at its first
// '=', so a value may hold more of them.
std::optional<std::string> TempSettingsFile::Value(const std::string& section, const std::string& key) const {
    std::istringstream lines(Read());
    std::string line;
    std::string current;
    while (std::getline(lines, line)) {
        // Without this a heading from a CRLF file would not end in ']', and values would keep the
        // '\r', which Trimmed leaves alone.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with('[') && line.ends_with(']'))
            current = line.substr(1, line.size() - 2);
        else if (const auto equals = line.find('=');
                 current == section && equals != std::string::npos && Trimmed(line.substr(0, equals)) == key)
            return Trimmed(line.substr(equals + 1));
    }
    return std::nullopt;
}

RigServerFactory InMemoryServer(std::shared_ptr<TestRigServer> server) {
    // The capture shares ownership, so each call hands out the same server.
    return [server](const RigLinkSettings&, std::function<void()>) {
        return RigServer{server, "OmniRig is not installed", "OmniRig settings", {}};
    };
}

QColor TextColour(const QWidget& widget) {
    return widget.palette().color(QPalette::WindowText);
}

QColor BackgroundColour(const QWidget& widget) {
    return widget.palette().color(QPalette::Window);
}

} // namespace tarvex::test
