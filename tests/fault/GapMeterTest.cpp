// The gap meter that the fault tests and the soak rely on: it must see a stall of the code in the event loop,
// busy or blocked, and must leave out a machine that stood still, during which no code ran at all.
#include "tests/support/EventLoopGapMeter.h"
#include "tests/support/TestApplication.h"
#include "tests/support/Wait.h"

#include <QTimer>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace tarvex::test {
namespace {

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new ApplicationEnvironment([](int& argc, char** argv) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QCoreApplication>(argc, argv);
    }));

constexpr qint64 StallMs = 200;

// Busy on a CPU for that long: on a loaded machine a wall-clock spin also waits for the CPU, which the meter
// rightly leaves out.
void BusyFor(std::chrono::milliseconds duration) {
    const auto cpuNs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    const auto until = cpuNs() + duration;
    while (cpuNs() < until)
        ;
}

TEST(GapMeterTest, SeesTheCodeHoldTheLoopBusyOrBlocked) {
    EventLoopGapMeter meter;
    QTimer::singleShot(50, [] { BusyFor(std::chrono::milliseconds(StallMs)); });
    QTimer::singleShot(500, [] { std::this_thread::sleep_for(std::chrono::milliseconds(StallMs)); });
    WaitUntil([] { return false; }, 1000ms);

    // On a loaded virtual machine the host may stop all of it now and then for a few ms, also during a stall.
    ASSERT_EQ(meter.Gaps().size(), 2u);
    for (const EventLoopGapMeter::Gap& gap : meter.Gaps()) {
        EXPECT_GE(gap.ms + gap.stillMs, StallMs - 5);
        EXPECT_LT(gap.stillMs, StallMs / 10) << "the stall was taken for the machine standing still";
    }
}

// The whole process stopped by a signal, as a virtual machine that its host does not run: the loop's pause is
// reported, as the machine's standstill, and is not counted as held.
TEST(GapMeterTest, LeavesOutAMachineThatStoodStill) {
    constexpr int StoppedMs = 300;
    EventLoopGapMeter meter;
    const pid_t self = getpid();
    const pid_t stopper = fork();
    ASSERT_GE(stopper, 0);
    if (stopper == 0) {
        usleep(100'000);
        kill(self, SIGSTOP);
        usleep(StoppedMs * 1000);
        kill(self, SIGCONT);
        _exit(0);
    }
    WaitUntil([] { return false; }, 1000ms);
    waitpid(stopper, nullptr, 0);

    EXPECT_LE(meter.LongestMs(), 20);
    ASSERT_EQ(meter.Gaps().size(), 1u);
    EXPECT_GE(meter.Gaps().front().stillMs, StoppedMs - 20);
}

} // namespace
} // namespace tarvex::test
