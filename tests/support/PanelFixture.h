#pragma once

#include "app/RigServer.h"
#include "app/Unit1.h"
#include "tests/support/Files.h"
#include "tests/support/TestRigServer.h"
#include "tests/support/Wait.h"

#include <QColor>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvex::test {

// Answers every message box that opens while it lives with its default button, once the box has been open
// for the operator's reaction time (0: at once), and keeps what it showed.
class MessageBoxWatcher {
public:
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        // Opened while an operator's action ran (OperatorAction), as that action's first box.
        bool answersAnAction = false;
    };

    explicit MessageBoxWatcher(std::chrono::milliseconds reaction = std::chrono::milliseconds(0));
    ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    // Runs what the operator does (a click); a box it raises while it runs is that action's answer.
    template <typename Action> void OperatorAction(Action&& action) {
        ++actions_;
        actionRunning_ = true;
        actionAnswered_ = false;
        struct End {
            bool& running;
            ~End() { running = false; }
        } end{actionRunning_};
        action();
    }

    const std::vector<Box>& Boxes() const { return boxes_; }
    std::vector<QString> Texts() const;
    // The boxes that no operator's action raised.
    std::vector<Box> Unasked() const;
    int Actions() const { return actions_; }
    // The most boxes seen open at the same time.
    int MostOpenAtOnce() const { return mostOpenAtOnce_; }
    void Clear();
    // Leaves the boxes that open from now on to the test.
    void Stop() { poll_.stop(); }

private:
    void Watch();

    std::chrono::milliseconds reaction_;
    QTimer poll_;
    std::vector<Box> boxes_;
    // The boxes open now, and since when.
    std::vector<std::pair<QPointer<QMessageBox>, QElapsedTimer>> open_;
    int mostOpenAtOnce_ = 0;
    int actions_ = 0;
    bool actionRunning_ = false;
    bool actionAnswered_ = false;
};

// The operator at a modal dialog or box: while one is open, `act` is called with it every 20 ms, until the
// watcher is stopped or ends.
class OperatorAtModal {
public:
    explicit OperatorAtModal(std::function<void(QWidget& modal)> act);
    void Stop() { poll_.stop(); }

private:
    QTimer poll_;
};

// Shows a box as its text in test failure messages.
void PrintTo(const MessageBoxWatcher::Box& box, std::ostream* out);

// A settings file in a folder of its own that goes away with the object.
class TempSettingsFile {
public:
    std::filesystem::path Path() const;
    void Write(const std::string& contents) const;
    std::string Read() const;
    // The value of Key in [Section], or nothing when the file has no such key.
    std::optional<std::string> Value(const std::string& section, const std::string& key) const;

private:
    TemporaryFolder folder_{"tarvex-panel-"};
};

// Power buttons spread from 5 to 100 W, as a settings-file section.
inline const std::string ButtonWattages =
    "[PowerButtons]\nPButton1=5\nPButton2=10\nPButton3=20\nPButton4=40\n"
    "PButton5=60\nPButton6=80\nPButton7=100\n";

// A rig-server factory that always gives this in-memory server, named like the OmniRig one.
RigServerFactory InMemoryServer(std::shared_ptr<TestRigServer> server);

QColor TextColour(const QWidget& widget);
QColor BackgroundColour(const QWidget& widget);

// The named control of the window; raises when there is none.
template <typename Control> Control& Find(QObject& window, const char* name) {
    auto* control = window.findChild<Control*>(name);
    if (control == nullptr)
        throw std::runtime_error(std::string("no control named ") + name);
    return *control;
}

// The program's main window on a settings file of its own.
class PanelWindow {
public:
    // Builds the window on the settings file, with the program's own rig servers or these.
    void Build(RigServerFactory servers = MakeRigServer);
    // Builds it and shows it; fails the test when the display does not show it.
    void BuildShown(RigServerFactory servers = MakeRigServer);
    // Closes the window and runs its shutdown.
    void Finish();

    // The window's control of that name; raises when there is none.
    template <typename Control> Control& Get(const char* name) { return Find<Control>(*form, name); }
    QString Text(const char* label);
    void Click(const char* control);

    TempSettingsFile settingsFile;
    std::unique_ptr<TForm1> form;
};

// A test of the main window: a PanelWindow, and every message box that opens answered (once it has been
// open for boxReaction) and kept.
class PanelTest : public ::testing::Test, public PanelWindow {
protected:
    explicit PanelTest(std::chrono::milliseconds boxReaction = std::chrono::milliseconds(0))
        : boxes(boxReaction) {}
    // The window goes first, while its boxes are still answered and what it talks to is still there.
    void TearDown() override { form.reset(); }

    MessageBoxWatcher boxes;
};

} // namespace tarvex::test
