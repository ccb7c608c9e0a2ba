#pragma once

#include "app/RigServer.h"
#include "tests/support/TestRigServer.h"
#include "tests/support/Wait.h"

#include <QColor>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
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

// A settings file in a directory of its own that goes away with the object.
class TempSettingsFile {
public:
    TempSettingsFile();

    std::filesystem::path Path() const;
    void Write(const std::string& contents) const;
    std::string Read() const;
    // The value of Key in [Section], or nothing when the file has no such key.
    std::optional<std::string> Value(const std::string& section, const std::string& key) const;

private:
    QTemporaryDir directory_;
};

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

} // namespace tarvex::test
