#pragma once

#include <QtGlobal>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace tarvex::test {

// What the kernel says a thread has spent so far: on a CPU, and waiting on a run queue for one.
struct SchedTimes {
    qint64 ranNs = 0;
    qint64 waitedNs = 0;
};

// Reads one thread's schedstat.
class ThreadSchedStat {
public:
    explicit ThreadSchedStat(pid_t thread);
    ~ThreadSchedStat();
    ThreadSchedStat(const ThreadSchedStat&) = delete;
    ThreadSchedStat& operator=(const ThreadSchedStat&) = delete;

    // Nothing where the kernel gives no real account: no file, or "0 0 0" (scheduler statistics off).
    std::optional<SchedTimes> Read() const;

private:
    int file_;
};

// When the whole machine stood still: a virtual machine that its host did not run, a process stopped by a
// signal. One sentinel thread on each CPU this process may use (two at least) sleeps in 2 ms steps. A span
// counts as standstill only when every sentinel woke late over it without having waited for a CPU, and the
// watched thread's own account leaves room for it to have neither run nor waited for a CPU over it. One
// thread kept from running alone (a sentinel descheduled by the host, blocked on a lock or a page fault) is
// no standstill, and neither is a stall of the watched thread, busy or blocked. Without the kernel's account
// nothing is taken for standstill.
// Times are nanoseconds of std::chrono::steady_clock.
class MachineStandstillProbe {
public:
    explicit MachineStandstillProbe(pid_t watched);
    ~MachineStandstillProbe();
    MachineStandstillProbe(const MachineStandstillProbe&) = delete;
    MachineStandstillProbe& operator=(const MachineStandstillProbe&) = delete;

    static qint64 NowNs();
    // Waits (100 ms at most) until every sentinel has woken up after nowNs, so that a standstill that ended
    // just before it is known.
    void CatchUp(qint64 nowNs) const;
    // How much of [fromNs, toNs) the machine stood still.
    qint64 StillNs(qint64 fromNs, qint64 toNs) const;
    // No question will be asked about the time before beforeNs.
    void ForgetBefore(qint64 beforeNs);
    // The sentinels' thread ids, for a test that stops or slows some of them.
    std::vector<pid_t> SentinelThreads() const;

private:
    using Spans = std::vector<std::pair<qint64, qint64>>; // [from, to), in order

    struct Sentinel {
        std::atomic<qint64> awakeAtNs = 0;
        pid_t thread = 0;
        mutable std::mutex mutex;
        Spans still;
        std::thread runner;
    };
    void Run(Sentinel& sentinel) const;

    pid_t watched_;
    std::atomic<bool> stop_ = false;
    std::vector<std::unique_ptr<Sentinel>> sentinels_;
};

} // namespace tarvex::test
