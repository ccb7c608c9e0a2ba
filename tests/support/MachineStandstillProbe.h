#pragma once

#include <QtGlobal>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tarvex::test {

// How long one thread has waited on a run queue, from the kernel's schedstat; made on that thread.
class RunQueueWait {
public:
    RunQueueWait();
    ~RunQueueWait();
    RunQueueWait(const RunQueueWait&) = delete;
    RunQueueWait& operator=(const RunQueueWait&) = delete;

    // Nanoseconds so far; -1 where the kernel does not say.
    qint64 Ns() const;

private:
    int schedstat_;
};

// When the whole machine stood still: a virtual machine that its host did not run, a process stopped by a
// signal. A thread of its own sleeps in 2 ms steps; a wake-up that came late without the thread having waited
// for a CPU means that nothing ran here. The code under test cannot cause that: its own pauses leave the
// probe's sleeps alone, and a probe kept from a CPU by them waited on a run queue, which is not counted.
// Times are nanoseconds of std::chrono::steady_clock.
class MachineStandstillProbe {
public:
    MachineStandstillProbe();
    ~MachineStandstillProbe();
    MachineStandstillProbe(const MachineStandstillProbe&) = delete;
    MachineStandstillProbe& operator=(const MachineStandstillProbe&) = delete;

    static qint64 NowNs();
    // Waits (a few ms at most) until the probe has woken up after nowNs, so that a standstill that ended just
    // before it is known.
    void CatchUp(qint64 nowNs) const;
    // How much of [fromNs, toNs) the machine stood still.
    qint64 StillNs(qint64 fromNs, qint64 toNs) const;
    // No question will be asked about the time before beforeNs.
    void ForgetBefore(qint64 beforeNs);

private:
    void Run();

    std::atomic<bool> stop_ = false;
    std::atomic<qint64> awakeAtNs_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::pair<qint64, qint64>> still_; // [from, to), in order
    std::thread thread_;
};

} // namespace tarvex::test
