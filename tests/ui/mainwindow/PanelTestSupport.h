#pragma once

#include "app/RigServer.h"
#include "tests/support/TestRigServer.h"
#include "tests/support/Wait.h"

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvex::test {

// Answers every message box that opens while it lives with its default button, and keeps what it showed.
class MessageBoxWatcher {
public:
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    MessageBoxWatcher();
    ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    const std::vector<Box>& Boxes() const { return boxes_; }
    std::vector<QString> Texts() const;
    // The most boxes seen open at the same time.
    int MostOpenAtOnce() const { return mostOpenAtOnce_; }

private:
    void AnswerOpenBoxes();

    QTimer poll_;
    std::vector<Box> boxes_;
    int mostOpenAtOnce_ = 0;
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
