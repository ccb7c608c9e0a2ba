#include "tests/support/PanelFixture.h"

#include "app/TarvexApplication.h"
#include "tests/support/Files.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

namespace tarvex::test {

namespace {

// Widgets need one application object for the whole test program; it is the program's own.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new ApplicationEnvironment([](int& argc, char** argv) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<TarvexApplication>(argc, argv);
    }));

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

MessageBoxWatcher::MessageBoxWatcher(std::chrono::milliseconds reaction) : reaction_(reaction) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Watch(); });
    poll_.start(20);
}

MessageBoxWatcher::~MessageBoxWatcher() = default;

std::vector<QString> MessageBoxWatcher::Texts() const {
    std::vector<QString> texts;
    for (const Box& box : boxes_)
        texts.push_back(box.text);
    return texts;
}

std::vector<MessageBoxWatcher::Box> MessageBoxWatcher::Unasked() const {
    std::vector<Box> unasked;
    std::copy_if(boxes_.begin(), boxes_.end(), std::back_inserter(unasked),
                 [](const Box& box) { return !box.answersAnAction; });
    return unasked;
}

void MessageBoxWatcher::Clear() {
    boxes_.clear();
    mostOpenAtOnce_ = 0;
    actions_ = 0;
}

void MessageBoxWatcher::Watch() {
    std::erase_if(open_, [](const auto& entry) { return entry.first.isNull() || !entry.first->isVisible(); });
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible() ||
            std::any_of(open_.begin(), open_.end(), [box](const auto& entry) { return entry.first == box; }))
            continue;
        const bool answersAction = actionRunning_ && !actionAnswered_;
        actionAnswered_ = actionAnswered_ || answersAction;
        boxes_.push_back({box->windowTitle(), box->text(), box->icon(), answersAction});
        QElapsedTimer since;
        since.start();
        open_.emplace_back(box, since);
    }
    mostOpenAtOnce_ = std::max(mostOpenAtOnce_, static_cast<int>(open_.size()));
    // Answering a box may return into the code that showed it, which may show another: one at a time.
    for (auto& [box, since] : open_) {
        if (since.hasExpired(reaction_.count()) || reaction_.count() == 0) {
            const QPointer<QMessageBox> answered = box;
            answered->defaultButton() != nullptr ? answered->defaultButton()->click() : answered->accept();
            return;
        }
    }
}

OperatorAtModal::OperatorAtModal(std::function<void(QWidget& modal)> act) {
    QObject::connect(&poll_, &QTimer::timeout, [act = std::move(act)] {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(*modal);
    });
    poll_.start(20);
}

void PrintTo(const MessageBoxWatcher::Box& box, std::ostream* out) {
    *out << '"' << box.text.toStdString() << '"';
}

std::filesystem::path TempSettingsFile::Path() const {
    return folder_ / "RuzUzivezi.ini";
}

void TempSettingsFile::Write(const std::string& contents) const {
    WriteFile(Path(), contents);
}

std::string TempSettingsFile::Read() const {
    return ReadFile(Path());
}

std::optional<std::string> TempSettingsFile::Value(const std::string& section, const std::string& key) const {
    std::istringstream lines(Read());
    std::string line;
    std::string current;
    while (std::getline(lines, line)) {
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

void PanelWindow::Build(RigServerFactory servers) {
    form = std::make_unique<TForm1>(TForm1Dependencies{settingsFile.Path(), std::move(servers)});
}

void PanelWindow::BuildShown(RigServerFactory servers) {
    Build(std::move(servers));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

void PanelWindow::Finish() {
    form->close();
    form.reset();
}

QString PanelWindow::Text(const char* label) {
    return Get<QLabel>(label).text();
}

void PanelWindow::Click(const char* control) {
    QTest::mouseClick(&Get<QWidget>(control), Qt::LeftButton);
}

} // namespace tarvex::test
