// tarvex-simradio leaves nothing running, however it ends.

#include "tests/support/Files.h"
#include "tests/support/LocalPorts.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/SimulatedRadio.h"
#include "tests/support/Wait.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvex::test {
namespace {

// Live processes whose command line mentions text.
int ProcessesMentioning(const std::string& text) {
    const auto processes = LiveProcesses();
    return static_cast<int>(
        std::count_if(processes.begin(), processes.end(), [&](const LiveProcess& process) {
            return std::any_of(
                process.arguments.begin(), process.arguments.end(),
                [&](const std::string& argument) { return argument.find(text) != std::string::npos; });
        }));
}

bool NoneLeftWithin(const std::string& text, std::chrono::seconds limit) {
    return PollUntil([&] { return ProcessesMentioning(text) == 0; }, limit);
}

TEST(LauncherTest, StoppingTheSimulatedRadioLeavesNoProcess) {
    std::string dir;
    {
        SimulatedRadio radio;
        dir = radio.Directory();
        EXPECT_EQ(ProcessesMentioning(dir), 3) << "launcher, catsim and rigctld";
    }
    EXPECT_TRUE(NoneLeftWithin(dir, std::chrono::seconds(10)));
}

// The launcher and its children also go when the launcher or the process that started it is killed.
TEST(LauncherTest, KilledLauncherOrCallerLeavesNoProcess) {
    for (const bool killCaller : {false, true}) {
        SCOPED_TRACE(killCaller ? "caller killed" : "launcher killed");
        const TemporaryFolder folder("tarvex-launch-");
        const std::string dir = folder.Path().string();
        const std::string port = std::to_string(FreePort());
        const char* const argv[] = {TARVEX_SIMRADIO_PATH, "--port", port.c_str(), "--dir",
                                    dir.c_str(),          nullptr};

        const pid_t caller = fork();
        if (caller == 0) {
            if (killCaller && fork() != 0)
                pause(); // the caller that gets killed; the launcher is its child
            execv(argv[0], const_cast<char* const*>(argv));
            _exit(127);
        }
        const auto started = [&] {
            struct stat info {};
            return stat((dir + "/control.sock").c_str(), &info) == 0 && ProcessesMentioning(dir) == 3;
        };
        ASSERT_TRUE(PollUntil(started, 20s));

        kill(caller, SIGKILL);
        waitpid(caller, nullptr, 0);
        EXPECT_TRUE(NoneLeftWithin(dir, std::chrono::seconds(10)));
    }
}

} // namespace
} // namespace tarvex::test
