// The gap meter that the fault tests and the soak rely on: it must see a stall of the code in the event loop,
// busy or blocked, and must leave out a machine that stood still, during which no code ran at all; a stall
// must never pass for a standstill because the probe's own threads were kept from running.
#include "tests/support/EventLoopGapMeter.h"
#include "tests/support/TestApplication.h"
#include "tests/support/Wait.h"

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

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

enum class Stall { Busy, Blocked };

void StallFor(Stall stall, std::chrono::milliseconds duration) {
    if (stall == Stall::Busy)
        BusyFor(duration);
    else
        std::this_thread::sleep_for(duration);
}

// The gap that the stall made: the longest one held.
EventLoopGapMeter::Gap LongestGap(const EventLoopGapMeter& meter) {
    return *std::max_element(meter.Gaps().begin(), meter.Gaps().end(),
                             [](const auto& a, const auto& b) { return a.ms < b.ms; });
}

TEST(GapMeterTest, SeesTheCodeHoldTheLoopBusyOrBlocked) {
    EventLoopGapMeter meter;
    // The second stall starts once the first is recorded, so that the two pauses cannot merge into one.
    QTimer::singleShot(50, [] { StallFor(Stall::Busy, std::chrono::milliseconds(StallMs)); });
    ASSERT_TRUE(WaitUntil([&] { return meter.Gaps().size() == 1; }, 5000ms));
    QTimer::singleShot(50, [] { StallFor(Stall::Blocked, std::chrono::milliseconds(StallMs)); });
    ASSERT_TRUE(WaitUntil([&] { return meter.Gaps().size() == 2; }, 5000ms));

    // On a loaded virtual machine the host may stop all of it now and then for a few ms, also during a stall.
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

// Some threads of this process stopped, the others left running, from a child process (a process cannot
// trace its own threads), as a host that does not run one virtual CPU, or a page fault, stops one thread.
class ThreadsStopped {
public:
    ThreadsStopped(const std::vector<pid_t>& threads, std::chrono::milliseconds duration) {
        int go[2];
        int stopped[2];
        if (pipe(go) != 0 || pipe(stopped) != 0)
            return;
        child_ = fork();
        if (child_ == 0) {
            char byte = 0;
            if (read(go[0], &byte, 1) != 1)
                _exit(1);
            for (const pid_t thread : threads)
                if (ptrace(PTRACE_SEIZE, thread, nullptr, nullptr) != 0 ||
                    ptrace(PTRACE_INTERRUPT, thread, nullptr, nullptr) != 0 ||
                    waitpid(thread, nullptr, __WALL) != thread)
                    _exit(1);
            if (write(stopped[1], "s", 1) != 1)
                _exit(1);
            usleep(static_cast<useconds_t>(duration.count() * 1000));
            for (const pid_t thread : threads)
                ptrace(PTRACE_DETACH, thread, nullptr, nullptr);
            _exit(0);
        }
        close(go[0]);
        close(stopped[1]);
        if (child_ > 0) {
            // Where Yama restricts tracing to descendants, this child may trace us all the same.
            prctl(PR_SET_PTRACER, child_, 0, 0, 0);
            char byte = 0;
            ok_ = write(go[1], "g", 1) == 1 && read(stopped[0], &byte, 1) == 1;
        }
        close(go[1]);
        close(stopped[0]);
    }
    ~ThreadsStopped() {
        if (child_ > 0)
            waitpid(child_, nullptr, 0);
    }
    ThreadsStopped(const ThreadsStopped&) = delete;
    ThreadsStopped& operator=(const ThreadsStopped&) = delete;

    bool Ok() const { return ok_; }

private:
    pid_t child_ = -1;
    bool ok_ = false;
};

struct StoppedSentinelCase {
    const char* name;
    Stall stall;
    bool everySentinel; // else only the first
};

class GapMeterStoppedSentinelTest : public ::testing::TestWithParam<StoppedSentinelCase> {};

// The code stalls while the probe's threads are kept from running: with one of them still running the
// machine did not stand still, and a thread that ran did not stand still whatever the probe saw.
TEST_P(GapMeterStoppedSentinelTest, AStallIsNotTakenForAStandstill) {
    constexpr auto Stalled = std::chrono::milliseconds(250);
    EventLoopGapMeter meter;
    std::vector<pid_t> sentinels = meter.Machine().SentinelThreads();
    if (!GetParam().everySentinel)
        sentinels.resize(1);
    std::optional<ThreadsStopped> stopped;
    QTimer::singleShot(50, [&] {
        // Stopped from before the stall starts until shortly before it ends, so that what they saw is known
        // when the stall ends.
        stopped.emplace(sentinels, Stalled - 30ms);
        StallFor(GetParam().stall, Stalled);
    });
    ASSERT_TRUE(WaitUntil([&] { return !meter.Gaps().empty(); }, 5000ms));
    ASSERT_TRUE(stopped->Ok()) << "the probe's threads could not be stopped";
    stopped.reset();

    const EventLoopGapMeter::Gap gap = LongestGap(meter);
    EXPECT_GE(gap.ms, 245) << "still " << gap.stillMs << " ms";
    EXPECT_LT(gap.stillMs, 50) << "the stall was taken for the machine standing still";
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, GapMeterStoppedSentinelTest,
    ::testing::Values(StoppedSentinelCase{"BusyOneSentinelStopped", Stall::Busy, false},
                      StoppedSentinelCase{"BlockedOneSentinelStopped", Stall::Blocked, false},
                      StoppedSentinelCase{"BusyEverySentinelStopped", Stall::Busy, true}),
    [](const auto& row) { return std::string(row.param.name); });

// The code blocks while every CPU is busy with other work and the probe's threads get a CPU last: they wake
// late, but only because they waited for a CPU, so the machine did not stand still.
TEST(GapMeterTest, SentinelsKeptWaitingForACpuSeeNoStandstill) {
    constexpr auto Stalled = std::chrono::milliseconds(250);
    EventLoopGapMeter meter;
    const std::vector<pid_t> sentinels = meter.Machine().SentinelThreads();
    std::vector<int> cpus;
    cpu_set_t usable;
    ASSERT_EQ(sched_getaffinity(0, sizeof usable, &usable), 0);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &usable))
            cpus.push_back(cpu);
    std::atomic<bool> idleSet = true;
    QTimer::singleShot(50, [&] {
        // The load comes and goes while this thread sleeps, so that it neither runs nor waits meanwhile.
        std::thread load([&] {
            std::this_thread::sleep_for(20ms);
            const sched_param lowest{};
            for (const pid_t sentinel : sentinels)
                idleSet = idleSet && sched_setscheduler(sentinel, SCHED_IDLE, &lowest) == 0;
            const auto until = std::chrono::steady_clock::now() + Stalled - 70ms;
            std::vector<std::thread> spinners;
            for (const int cpu : cpus)
                spinners.emplace_back([cpu, until] {
                    cpu_set_t one;
                    CPU_ZERO(&one);
                    CPU_SET(cpu, &one);
                    sched_setaffinity(0, sizeof one, &one);
                    while (std::chrono::steady_clock::now() < until)
                        ;
                });
            for (std::thread& spinner : spinners)
                spinner.join();
        });
        std::this_thread::sleep_for(Stalled);
        load.join();
    });
    ASSERT_TRUE(WaitUntil([&] { return !meter.Gaps().empty(); }, 5000ms));
    ASSERT_TRUE(idleSet) << "the probe's threads could not be given the lowest priority";

    const EventLoopGapMeter::Gap gap = LongestGap(meter);
    EXPECT_GE(gap.ms, 245) << "still " << gap.stillMs << " ms";
    EXPECT_LT(gap.stillMs, 50) << "waiting for a CPU was taken for the machine standing still";
}

} // namespace
} // namespace tarvex::test
