// The panel with the rigctld it runs itself, on a real display, against the simulated radio's terminal.

#include "app/Unit1.h"
#include "settings/dialog/RigLinkDialog.h"
#include "tests/support/EventLoopGapMeter.h"
#include "tests/support/LocalPorts.h"
#include "tests/support/PanelFixture.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/RigctldClient.h"
#include "tests/support/SimulatedRadio.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>

namespace tarvex::test {
namespace {

namespace fs = std::filesystem;

class OwnRigctldPanelTest : public PanelTest {
protected:
    void SetUp() override {
        radio.emplace();
        // The terminal is the program's own rigctld's alone.
        radio->KillRigctld();
        device = radio->Directory() + "/radio port.pty";
        fs::create_symlink(radio->Directory() + "/radio.pty", device);
        port = FreePort();
    }

    void TearDown() override {
        PanelTest::TearDown();
        if (port != 0) {
            EXPECT_TRUE(RigctldsOnPort(port).empty()) << "a rigctld was left behind";
        }
    }

    std::string OwnRigctldSettings() const {
        return "[RigLink]\nServer=rigctld\nPort=" + std::to_string(port) +
               "\nPollMs=100\nModel=1035\nDevice=" + device + "\n";
    }

    void Start(const std::string& settings) {
        settingsFile.Write(settings);
        ASSERT_NO_FATAL_FAILURE(BuildShown());
    }

    bool Shows(const char* frequency, std::chrono::milliseconds timeout = 10s) {
        return WaitUntil([&] { return Text("Label2") == frequency; }, timeout);
    }
    QString PowerBarHint() { return Get<QProgressBar>("ProgressBar1").toolTip(); }
    bool LinkShownDown() { return PowerBarHint().startsWith("The radio link is down ("); }
    // The program file a process runs.
    static fs::path ProgramOf(pid_t pid) {
        std::error_code error;
        return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    }

    std::optional<SimulatedRadio> radio;
    std::string device;
    int port = 0;
};

// The rigctld is a copy of the one on PATH in a folder of its own, as an operator's own build of a newer
// Hamlib would be: the panel runs that program, also when it starts it again.
TEST_F(OwnRigctldPanelTest, ReadsTheRadioAndGetsANewRigctldAfterAKill) {
    const QString installed = QStandardPaths::findExecutable(QStringLiteral("rigctld"));
    ASSERT_FALSE(installed.isEmpty());
    const fs::path chosen = fs::path(radio->Directory()) / "own hamlib" / "rigctld";
    fs::create_directories(chosen.parent_path());
    fs::copy_file(installed.toStdString(), chosen);
    Start(OwnRigctldSettings() + "Rigctld=" + chosen.string() + "\n");
    radio->Dial('A', 7074000);
    ASSERT_TRUE(Shows(" 7.074.00")) << Text("Label2").toStdString();

    const std::vector<pid_t> first = RigctldsOnPort(port);
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(ProgramOf(first[0]), chosen);
    ASSERT_EQ(kill(first[0], SIGKILL), 0);
    std::vector<pid_t> second;
    EXPECT_TRUE(WaitUntil(
        [&] {
            second = RigctldsOnPort(port);
            return second.size() == 1 && second[0] != first[0];
        },
        10s))
        << "no new rigctld within 10 s";
    if (second.size() == 1) {
        EXPECT_EQ(ProgramOf(second[0]), chosen);
    }
    radio->Dial('A', 14074000);
    EXPECT_TRUE(Shows("14.074.00")) << Text("Label2").toStdString();
    EXPECT_TRUE(boxes.Boxes().empty()) << ::testing::PrintToString(boxes.Boxes());

    Finish();
    EXPECT_TRUE(RigctldsOnPort(port).empty());
    EXPECT_EQ(settingsFile.Value("RigLink", "Device"), device);
    EXPECT_EQ(settingsFile.Value("RigLink", "Rigctld"), chosen.string());
}

// Starting the own rigctld, applying new settings from the dialog and a killed rigctld never hold up the
// panel's thread: the panel is there at once and says that rigctld is starting, and comes up live by itself.
TEST_F(OwnRigctldPanelTest, NeverStallsThePanelAcrossStartUpAnApplyAndAKill) {
    constexpr qint64 LongestAllowedStallMs = 50;
    settingsFile.Write(OwnRigctldSettings());
    Build();
    // Built without waiting for the daemon, and saying so.
    EXPECT_TRUE(PowerBarHint().contains("rigctld is starting for radio model 1035 on " +
                                        QString::fromStdString(device)))
        << PowerBarHint().toStdString();
    // The window's first paint is Qt's; the daemon takes longer than that to start.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EventLoopGapMeter meter;
    meter.Excluding([&] { radio->Dial('A', 7074000); });
    ASSERT_TRUE(Shows(" 7.074.00")) << PowerBarHint().toStdString();
    const qint64 startUpMs = meter.LongestMs();

    const int newPort = FreePort();
    // Opening the dialog lists Hamlib's models, which takes its time: measured from the operator's Ok on.
    std::optional<EventLoopGapMeter> applyMeter;
    bool applied = false;
    QTimer operatorAtTheDialog;
    QObject::connect(&operatorAtTheDialog, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<RigLinkDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || applied)
            return;
        applied = true;
        dialog->findChild<QSpinBox*>("Port")->setValue(newPort);
        applyMeter.emplace();
        QTest::keyClick(dialog->findChild<QLineEdit*>("ModelFilter"), Qt::Key_Return);
    });
    operatorAtTheDialog.start(50);
    Find<QAction>(Get<QMenu>("PopupMenu1"), "OmniRigsettings1").trigger();
    ASSERT_TRUE(applied);
    // The old daemon ends, the new one starts and listens, and the link moves to it. How long a daemon takes
    // to come up is rigctld's and the machine's: with every core kept busy in the test's session, the kernel
    // threads that carry the terminal's bytes wait seconds for a CPU, and the readout may take most of a
    // minute to come back.
    constexpr auto DaemonStartUp = 60s;
    applyMeter->Excluding([&] { radio->Dial('A', 10136000); });
    EXPECT_TRUE(Shows("10.136.00", DaemonStartUp)) << PowerBarHint().toStdString();
    const qint64 applyMs = applyMeter->LongestMs();
    port = newPort;

    const std::vector<pid_t> daemons = RigctldsOnPort(port);
    ASSERT_EQ(daemons.size(), 1U);
    ASSERT_EQ(kill(daemons[0], SIGKILL), 0);
    EventLoopGapMeter killMeter;
    killMeter.Excluding([&] { radio->Dial('A', 14074000); });
    EXPECT_TRUE(Shows("14.074.00", DaemonStartUp)) << PowerBarHint().toStdString();

    std::cout << "longest pause of the panel's event loop: start-up " << startUpMs << " ms, apply " << applyMs
              << " ms, killed rigctld " << killMeter.LongestMs() << " ms\n";
    EXPECT_LE(startUpMs, LongestAllowedStallMs);
    EXPECT_LE(applyMs, LongestAllowedStallMs);
    EXPECT_LE(killMeter.LongestMs(), LongestAllowedStallMs);
    EXPECT_TRUE(boxes.Boxes().empty()) << ::testing::PrintToString(boxes.Boxes());
}

// "Test" with the radio the running rigctld holds asks through that daemon; the link goes on undisturbed.
TEST_F(OwnRigctldPanelTest, TestInTheSetupReadsTheRadioBesideTheRunningLink) {
    Start(OwnRigctldSettings());
    radio->Dial('A', 7074000);
    ASSERT_TRUE(Shows(" 7.074.00"));

    std::string result;
    OperatorAtModal operatorAtTheDialog([&](QWidget& modal) {
        auto* dialog = qobject_cast<RigLinkDialog*>(&modal);
        auto* answer = dialog == nullptr ? nullptr : dialog->findChild<QLabel*>("TestResult");
        if (answer == nullptr)
            return;
        if (answer->text().isEmpty()) {
            QTest::mouseClick(dialog->findChild<QPushButton*>("TestButton"), Qt::LeftButton);
        } else if (answer->text() != "Testing…") {
            result = answer->text().toStdString();
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    Find<QAction>(Get<QMenu>("PopupMenu1"), "OmniRigsettings1").trigger();

    EXPECT_EQ(result, "Frequency: 7074000 Hz\nfrequency, mode, split, VFO, VFO B, power: yes");
    const std::vector<pid_t> daemons = RigctldsOnPort(port);
    radio->Dial('A', 10136000);
    EXPECT_TRUE(Shows("10.136.00")) << Text("Label2").toStdString();
    EXPECT_EQ(RigctldsOnPort(port), daemons);
    EXPECT_TRUE(boxes.Boxes().empty()) << ::testing::PrintToString(boxes.Boxes());
}

TEST_F(OwnRigctldPanelTest, ASilentRadioShowsTheLinkDownWithoutBoxesAndComesBack) {
    Start(OwnRigctldSettings());
    radio->Dial('A', 7074000);
    ASSERT_TRUE(Shows(" 7.074.00"));
    // The power reading has to be in, or a power button sends nothing whatever the link.
    ASSERT_TRUE(WaitUntil([&] { return PowerBarHint().endsWith(" W"); }, 10s))
        << PowerBarHint().toStdString();

    radio->SetSilent(true);
    EXPECT_TRUE(WaitUntil([&] { return LinkShownDown(); }, 10s)) << PowerBarHint().toStdString();
    QTest::qWait(10000);
    EXPECT_TRUE(LinkShownDown());
    EXPECT_TRUE(boxes.Boxes().empty()) << ::testing::PrintToString(boxes.Boxes());

    // A click while down is told once, with the reason, also while the link tries the connection again.
    ASSERT_TRUE(LinkShownDown());
    Click("Button11");
    ASSERT_TRUE(WaitUntil([&] { return !boxes.Boxes().empty(); }, 5s));
    QTest::qWait(500);
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_TRUE(boxes.Texts()[0].startsWith("The radio link is down (rigctld at 127.0.0.1:"))
        << boxes.Texts()[0].toStdString();

    radio->SetSilent(false);
    radio->Dial('A', 14074000);
    EXPECT_TRUE(Shows("14.074.00")) << Text("Label2").toStdString();
    EXPECT_TRUE(WaitUntil([&] { return !LinkShownDown(); }, 10s)) << PowerBarHint().toStdString();
    EXPECT_EQ(boxes.Boxes().size(), 1U);
}

TEST_F(OwnRigctldPanelTest, FirstStartWithoutRigctldLeadsThroughTheSetup) {
    // Nothing listens where the file points; the box's default opens the setup, where the operator picks
    // the simulated radio.
    bool chose = false;
    OperatorAtModal operatorAtTheDialog([&](QWidget& modal) {
        auto* dialog = qobject_cast<RigLinkDialog*>(&modal);
        if (dialog == nullptr || chose)
            return;
        chose = true;
        auto* own = dialog->findChild<QRadioButton*>("OwnRigctld");
        own->setFocus();
        QTest::keyClick(own, Qt::Key_Space);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("ModelFilter"), "yaesu ft-991");
        dialog->findChild<QComboBox*>("Device")->setEditText(QString::fromStdString(device));
        dialog->findChild<QSpinBox*>("Port")->setValue(port);
        QTest::keyClick(dialog->findChild<QLineEdit*>("ModelFilter"), Qt::Key_Return);
    });

    const int nobody = FreePort();
    Start("[RigLink]\nServer=rigctld\nHost=127.0.0.1\nPort=" + std::to_string(nobody) + "\nPollMs=100\n");
    EXPECT_TRUE(chose);
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Texts()[0], QString("rigctld is not reachable at 127.0.0.1:%1").arg(nobody));
    EXPECT_EQ(boxes.Boxes().size(), 1U) << ::testing::PrintToString(boxes.Boxes());
    radio->Dial('A', 21074000);
    EXPECT_TRUE(Shows("21.074.00")) << Text("Label2").toStdString();

    Finish();
    EXPECT_EQ(settingsFile.Value("RigLink", "Model"), "1035");
    EXPECT_EQ(settingsFile.Value("RigLink", "Port"), std::to_string(port));
}

// The real program, from a directory of its own so that its settings file sits beside it.
void StartProgram(QProcess& panel, const QTemporaryDir& home, const std::string& settings) {
    ASSERT_TRUE(home.isValid());
    const fs::path program = fs::path(home.path().toStdString()) / "tarvex";
    fs::copy_file(TARVEX_EXECUTABLE, program);
    std::ofstream(program.parent_path() / "RuzUzivezi.ini") << settings;
    panel.setProcessChannelMode(QProcess::ForwardedChannels);
    panel.start(QString::fromStdString(program.string()), {});
    ASSERT_TRUE(panel.waitForStarted());
}

TEST_F(OwnRigctldPanelTest, NoRigctldOutlivesAKilledPanel) {
    QTemporaryDir home;
    QProcess panel;
    ASSERT_NO_FATAL_FAILURE(StartProgram(panel, home, OwnRigctldSettings()));
    ASSERT_TRUE(WaitUntil([&] { return RigctldsOnPort(port).size() == 1; }, 15s))
        << "the panel started no rigctld";

    kill(static_cast<pid_t>(panel.processId()), SIGKILL);
    panel.waitForFinished();
    EXPECT_TRUE(WaitUntil([&] { return RigctldsOnPort(port).empty(); }, 5s)) << "rigctld outlived the panel";
}

// A rigctld that other programs share keeps its cache while the panel polls it, so a panel that dies
// without a word leaves it as found.
TEST_F(OwnRigctldPanelTest, AKilledPanelLeavesASharedRigctldsCacheAsFound) {
    SimulatedRadio shared;
    RigctldClient other(shared.Port());
    other.Ask("+\\set_cache 500", "");
    QTemporaryDir home;
    QProcess panel;
    ASSERT_NO_FATAL_FAILURE(StartProgram(
        panel, home, "[RigLink]\nServer=rigctld\nPort=" + std::to_string(shared.Port()) + "\nPollMs=100\n"));
    // The panel's polls reach the radio each time the cache has run out: a few a second.
    const std::size_t before = shared.TraceCommands().size();
    ASSERT_TRUE(WaitUntil([&] { return shared.TraceCommands().size() > before + 10; }, 15s))
        << "the panel does not poll";
    WaitUntil([] { return false; }, 1000ms);

    kill(static_cast<pid_t>(panel.processId()), SIGKILL);
    panel.waitForFinished();
    EXPECT_EQ(other.Ask("+\\get_cache", "Timeout (msecs)"), "500");
}

} // namespace
} // namespace tarvex::test
