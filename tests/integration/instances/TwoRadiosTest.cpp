// Two radios at once: the default panel and a named one, each the real program with a settings file of its
// own, on a simulated radio behind a rigctld of its own. Each shows and works only its radio, one closes
// while the other goes on, and both come back where they were left.

#include "settings/IniFile.h"
#include "tests/accessibility/AtspiProbe.h"
#include "tests/support/Files.h"
#include "tests/support/SimulatedRadio.h"
#include "tests/support/TestApplication.h"
#include "tests/support/Wait.h"
#include "tests/support/X11Windows.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace tarvex::test {
namespace {

namespace fs = std::filesystem;

// The panels are other programs: this one needs an event loop and an X display, no window of its own.
[[maybe_unused]] const auto* const application = ::testing::AddGlobalTestEnvironment(
    new ApplicationEnvironment([](int& argc, char** argv) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QCoreApplication>(argc, argv);
    }));

// One running instance of the program, seen from outside.
struct Panel {
    std::string title;
    std::unique_ptr<QProcess> process;
    X11Windows::Window window;

    qint64 Pid() const { return process->processId(); }
};

class TwoRadiosTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        folder = fs::path(config.path().toStdString()) / "tarvex";
        fs::create_directories(folder);
        first.emplace();
        second.emplace();
    }

    void TearDown() override {
        for (Panel* panel : {&unnamed, &named})
            if (panel->process && panel->process->state() != QProcess::NotRunning) {
                panel->process->kill();
                panel->process->waitForFinished(5000);
            }
    }

    // A settings file for a panel at (left, top) on this radio, polled every 100 ms.
    static std::string Settings(const SimulatedRadio& radio, int left, int top) {
        return "[Position]\nLeft=" + std::to_string(left) + "\nTop=" + std::to_string(top) +
               "\n[RigLink]\nServer=rigctld\nHost=127.0.0.1\nPort=" + std::to_string(radio.Port()) +
               "\nPollMs=100\n[PowerButtons]\nPButton1=5\nPButton2=20\n";
    }

    // Starts the program (`rigName` empty: the default instance) and waits for its window.
    void Start(Panel& panel, const QString& rigName) {
        panel.title = rigName.isEmpty() ? "Tarvex" : "Tarvex (" + rigName.toStdString() + ")";
        panel.process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", config.path());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        panel.process->setProcessEnvironment(environment);
        panel.process->setProcessChannelMode(QProcess::ForwardedChannels);
        panel.process->start(TARVEX_EXECUTABLE,
                             rigName.isEmpty() ? QStringList() : QStringList{"--rig-name", rigName});
        ASSERT_TRUE(panel.process->waitForStarted());
        std::optional<X11Windows::Window> window;
        ASSERT_TRUE(WaitUntil([&] {
            window = windows.Find(static_cast<pid_t>(panel.Pid()), panel.title);
            return window.has_value();
        })) << "no window titled "
            << panel.title;
        panel.window = *window;
    }

    // The accessible names of the panel's nodes.
    static std::set<std::string> Names(const Panel& panel) {
        std::set<std::string> names;
        for (const AtspiRecord& node : AtspiProbe::Tree(panel.Pid()))
            names.insert(node.value("name").toString().toStdString());
        return names;
    }

    // Waits until a screen reader hears this name among the panel's.
    static bool Says(const Panel& panel, const std::string& name) {
        return WaitUntil([&] { return Names(panel).contains(name); }, 20s);
    }

    // Waits until the power reading is in: before it, a power button sends nothing.
    static bool HasPowerReading(const Panel& panel) {
        return WaitUntil(
            [&] {
                for (const AtspiRecord& node : AtspiProbe::Tree(panel.Pid()))
                    if (node.value("name").toString() == "Transmit power")
                        return node.value("description").toString().endsWith(" W");
                return false;
            },
            20s);
    }

    // Closes the panel as a window manager does and waits for the program to end.
    void Close(Panel& panel) {
        windows.AskToClose(panel.window);
        ASSERT_TRUE(WaitUntil([&] { return panel.process->state() == QProcess::NotRunning; }, 10s))
            << panel.title << " did not end";
        EXPECT_EQ(panel.process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(panel.process->exitCode(), 0);
    }

    // A key of a settings file, "" when it is missing.
    static std::string Value(const fs::path& file, const char* section, const char* key) {
        IniFile ini;
        EXPECT_TRUE(ini.Load(file));
        return ini.ReadString(section, key).value_or("");
    }

    QTemporaryDir config;
    fs::path folder;
    std::optional<SimulatedRadio> first;
    std::optional<SimulatedRadio> second;
    X11Windows windows; // made once the display is there
    Panel unnamed;
    Panel named;
};

TEST_F(TwoRadiosTest, EachPanelShowsAndWorksOnlyItsRadioClosesAloneAndComesBackWhereItWasLeft) {
    const fs::path defaultFile = folder / "RuzUzivezi.ini";
    const fs::path namedFile = folder / "RuzUzivezi-Bravo.ini";
    WriteFile(defaultFile, Settings(*first, 100, 100));
    WriteFile(namedFile, Settings(*second, 100, 400));
    first->Dial('A', 7074000);
    second->Dial('A', 14074000);

    ASSERT_NO_FATAL_FAILURE(Start(unnamed, ""));
    ASSERT_NO_FATAL_FAILURE(Start(named, "Bravo"));
    EXPECT_EQ(std::pair(unnamed.window.x, unnamed.window.y), std::pair(100, 100));
    EXPECT_EQ(std::pair(named.window.x, named.window.y), std::pair(100, 400));

    // Each shows its own radio, and a screen reader hears which panel is which.
    ASSERT_TRUE(Says(unnamed, "VFO A, receive and transmit, 7.074.00 MHz"));
    ASSERT_TRUE(Says(named, "VFO A, receive and transmit, 14.074.00 MHz"));
    const std::set<std::string> unnamedNames = Names(unnamed);
    const std::set<std::string> namedNames = Names(named);
    EXPECT_TRUE(unnamedNames.contains("Tarvex"));
    EXPECT_TRUE(namedNames.contains("Tarvex (Bravo)"));
    EXPECT_FALSE(unnamedNames.contains("VFO A, receive and transmit, 14.074.00 MHz"));
    EXPECT_FALSE(namedNames.contains("VFO A, receive and transmit, 7.074.00 MHz"));

    // A step on the named panel reaches only its radio; a power button on the other only the other's.
    const std::string firstTransmit = first->StateValue("freqB");
    AtspiProbe::Press(named.Pid(), "Transmit frequency up 1 kHz");
    EXPECT_TRUE(WaitUntil([&] { return second->StateValue("split") == "on"; }, 5s)) << second->State();
    ASSERT_TRUE(HasPowerReading(unnamed));
    const std::string secondPower = second->StateValue("power");
    AtspiProbe::Press(unnamed.Pid(), "Set power to 20 W");
    EXPECT_TRUE(WaitUntil([&] { return first->StateValue("power") == "020"; }, 5s)) << first->State();
    EXPECT_EQ(first->StateValue("split"), "off");
    EXPECT_EQ(first->StateValue("freqB"), firstTransmit);
    EXPECT_EQ(second->StateValue("power"), secondPower);

    // The named panel is moved; closing the default one leaves it running, showing and working its radio.
    windows.Move(named.window, 600, 500);
    ASSERT_NO_FATAL_FAILURE(Close(unnamed));
    EXPECT_EQ(named.process->state(), QProcess::Running);
    second->Dial('A', 21074000);
    EXPECT_TRUE(Says(named, "VFO A, receive, 21.074.00 MHz")) << ::testing::PrintToString(Names(named));
    ASSERT_NO_FATAL_FAILURE(Close(named));

    // Each file kept its own place and rigctld; nothing else was written beside them.
    const auto place = [](const fs::path& file) {
        return Value(file, "Position", "Left") + "," + Value(file, "Position", "Top");
    };
    EXPECT_EQ(place(defaultFile), "100,100");
    EXPECT_EQ(place(namedFile), "600,500");
    EXPECT_EQ(Value(namedFile, "RigLink", "Port"), std::to_string(second->Port()));
    std::set<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.insert(entry.path().filename());
    EXPECT_EQ(files, (std::set<fs::path>{"RuzUzivezi.ini", "RuzUzivezi-Bravo.ini"}));

    // Started again, both come back where they were left, on their own radios.
    ASSERT_NO_FATAL_FAILURE(Start(named, "Bravo"));
    ASSERT_NO_FATAL_FAILURE(Start(unnamed, ""));
    EXPECT_EQ(std::pair(unnamed.window.x, unnamed.window.y), std::pair(100, 100));
    EXPECT_EQ(std::pair(named.window.x, named.window.y), std::pair(600, 500));
    EXPECT_TRUE(Says(unnamed, "VFO A, receive and transmit, 7.074.00 MHz"));
    EXPECT_TRUE(Says(named, "VFO A, receive, 21.074.00 MHz"));
    ASSERT_NO_FATAL_FAILURE(Close(named));
    ASSERT_NO_FATAL_FAILURE(Close(unnamed));
}

} // namespace
} // namespace tarvex::test
