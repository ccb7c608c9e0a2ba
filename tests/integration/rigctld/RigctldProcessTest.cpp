/*
 * Runs RigctldProcess against a simulated radio whose own daemon has been stopped, and checks a
 * daemon that starts, one that is killed and several that cannot start. The fixture prepares
 * working settings, and each test either uses them or spoils one part before it constructs the
 * daemon. Listening arrives as a signal, so the tests turn the event loop while they wait, whereas
 * Problem() is read directly. Success is judged from outside the class, by a separate rigctl
 * client and by the process table.
 */
#include "rig/rigctld/RigctldProcess.h"

#include "tests/integration/rigctld/RigLinkTesting.h"
#include "tests/support/LocalPorts.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/SimulatedRadio.h"

#include <QProcess>
#include <QTcpServer>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace tarvex::test {
namespace {

// Runs the event loop until the daemon says it listens; false when it did not within the time.
bool Listens(RigctldProcess& daemon, std::chrono::milliseconds timeout) {
    bool listening = false;
    // A signal emitted before this call is not counted, so the function must be called before the
    // event loop has had a chance to deliver it.
    const auto connection = QObject::connect(&daemon, &RigctldProcess::Listening, [&] { listening = true; });
    WaitUntil([&] { return listening; }, timeout);
    // The lambda holds a reference to a local variable; left connected, a signal from a later
    // restart would write to it after this function has returned.
    QObject::disconnect(connection);
    return listening;
}

// The frequency the daemon on the port reads from the radio, asked as another client would.
std::string ReadFrequency(int port) {
    QProcess rigctl;
    // Model 2 is Hamlib's network client, which takes a host and port in place of a serial device.
    rigctl.start(QStringLiteral("rigctl"),
                 {QStringLiteral("--model=2"), QStringLiteral("--rig-file=127.0.0.1:%1").arg(port),
                  QStringLiteral("get_freq")});
    // This wait blocks the thread, so signals of the daemon under test are handled later, by the
    // next WaitUntil.
    if (!rigctl.waitForFinished(15000))
        rigctl.kill();
    return rigctl.readAllStandardOutput().trimmed().toStdString();
}

// The simulated radio's terminal, free for the program's own rigctld: the helper's daemon is stopped, and
// the terminal is reached through a link whose name has blanks.
class OwnRigctldTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        radio.emplace();
        radio->KillRigctld();
        device = radio->Directory() + "/the radio's port.pty";
        std::filesystem::create_symlink(radio->Directory() + "/radio.pty", device);
        settings.Model = 1035;
        settings.Device = device;
        settings.Port = FreePort();
    }

    // Optional so that it is built in SetUp, once the application exists, and not together with
    // the fixture.
    std::optional<SimulatedRadio> radio;
    std::string device;
    RigLinkSettings settings;
};

TEST_F(OwnRigctldTest, ReadsTheRadioOnADevicePathWithBlanksAndComesBackAfterAKill) {
    {
        RigctldProcess daemon(settings);
        ASSERT_TRUE(Listens(daemon, 10000ms)) << daemon.Problem();
        radio->Dial('A', 7074000);
        EXPECT_EQ(ReadFrequency(settings.Port), "7074000");

        // Exactly one process must hold the port, so that its pid can be told from that of the
        // replacement below.
        const std::vector<pid_t> first = RigctldsOnPort(settings.Port);
        ASSERT_EQ(first.size(), 1U);
        ASSERT_EQ(kill(first[0], SIGKILL), 0);
        ASSERT_TRUE(WaitUntil(
            [&] {
                const auto now = RigctldsOnPort(settings.Port);
                return now.size() == 1 && now[0] != first[0];
            },
            10000ms))
            << daemon.Problem();
        ASSERT_TRUE(Listens(daemon, 10000ms)) << daemon.Problem();
        // A frequency other than the first shows that the new process reads the radio and that no
        // earlier answer is repeated.
        radio->Dial('A', 14074000);
        EXPECT_EQ(ReadFrequency(settings.Port), "14074000");
    }
    // The inner block has destroyed the supervisor by now, which must have ended its child as
    // well.
    EXPECT_TRUE(RigctldsOnPort(settings.Port).empty()) << "rigctld outlived its supervisor";
}

TEST_F(OwnRigctldTest, EachFailureNamesItsCause) {
    // Lives outside the loop so that the port stays taken while the daemon of the first case tries
    // to use it.
    QTcpServer squatter;
    struct Case {
        const char* what;
        std::function<void(RigLinkSettings&)> arrange;
        std::function<std::string(const RigLinkSettings&)> problem;
    };
    const Case cases[] = {
        {"port busy",
         [&](RigLinkSettings& s) {
             // Without a port argument the system picks a free one, which is then copied into the
             // settings.
             ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost));
             s.Port = squatter.serverPort();
         },
         [](const RigLinkSettings& s) {
             return "Port " + std::to_string(s.Port) +
                    " on 127.0.0.1 is already in use by another program, so rigctld cannot listen there; "
                    "choose another port in the rig settings";
         }},
        {"model unknown", [](RigLinkSettings& s) { s.Model = 99999; },
         [](const RigLinkSettings&) -> std::string {
             return "The installed Hamlib knows no radio model 99999; choose the radio in the rig settings";
         }},
        {"device missing",
         [](RigLinkSettings& s) { s.Device = "/dev/serial/by-id/usb-unplugged radio-if00"; },
         [](const RigLinkSettings&) -> std::string {
             return "The radio's serial device /dev/serial/by-id/usb-unplugged radio-if00 does not "
                    "exist; is the radio connected and switched on?";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigLinkSettings failing = settings;
        c.arrange(failing);
        RigctldProcess daemon(failing);
        bool listening = false;
        QObject::connect(&daemon, &RigctldProcess::Listening, [&] { listening = true; });
        // Built after arrange, since the busy port's number is not known earlier.
        const std::string problem = c.problem(failing);
        EXPECT_TRUE(WaitUntil([&] { return daemon.Problem() == problem; }, 5000ms)) << daemon.Problem();
        EXPECT_FALSE(listening);
        squatter.close();
    }
}

TEST_F(OwnRigctldTest, MissingRigctldNamesThePackage) {
    const QByteArray path = qgetenv("PATH");
    // The changed PATH covers just the constructor, where the first start is attempted.
    qputenv("PATH", "/nonexistent");
    RigctldProcess daemon(settings);
    qputenv("PATH", path);
    // Asked before its first restart (after 0.5 s), which finds the PATH as it was.
    EXPECT_EQ(daemon.Problem(), "rigctld is not installed; it comes with the package libhamlib-utils");
    // 200 ms ends before the restart at 0.5 s, which could succeed with the restored PATH.
    EXPECT_FALSE(Listens(daemon, 200ms));
}

} // namespace
} // namespace tarvex::test
