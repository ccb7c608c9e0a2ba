#pragma once

#include "tests/support/MachineStandstillProbe.h"

#include <QElapsedTimer>
#include <QTimer>
#include <utility>
#include <vector>

namespace tarvex::test {

// The pauses of the thread's event loop: how long it went without serving a 10 ms timer, which is how long
// the code running in it held it up. Left out where the kernel reports it: time the thread spent waiting for
// a CPU (a loaded machine delays every program alike; it is no stall of the code's own), and time the whole
// machine stood still (MachineStandstillProbe), which is never more than the time the thread neither ran nor
// waited for a CPU. Left out as well: the time spent in calls the test itself blocks in (see Excluding).
// Nothing else is ever left out.
class EventLoopGapMeter {
public:
    struct Gap {
        qint64 atMs;    // when the pause ended, since the meter started
        qint64 ms;      // held by the code
        qint64 stillMs; // besides, the machine stood still
    };

    // Pauses longer than reportOverMs, held or still, are kept one by one (Gaps()); the time held of each
    // counts for LongestMs().
    explicit EventLoopGapMeter(qint64 reportOverMs = 50);

    // Runs a call that the test itself blocks in (starting a process, asking the simulated radio) and leaves
    // exactly its duration out of the pause it falls in: the code under test's time before and after it
    // in the same pause still counts.
    template <typename Call> decltype(auto) Excluding(Call&& call) {
        const Mark start = Now();
        struct Account {
            EventLoopGapMeter& meter;
            Mark start;
            ~Account() { meter.Exclude(start); }
        } account{*this, start};
        return call();
    }

    qint64 LongestMs() const { return longest_; }
    const std::vector<Gap>& Gaps() const { return gaps_; }
    qint64 SinceStartMs() const { return sinceStart_.elapsed(); }
    const MachineStandstillProbe& Machine() const { return machine_; }

private:
    struct Mark {
        qint64 wallNs; // steady clock
        SchedTimes thread;
    };
    Mark Now() const;
    void Exclude(const Mark& start);
    void Tick();

    MachineStandstillProbe machine_;
    ThreadSchedStat thread_; // this thread's
    QTimer timer_;
    QElapsedTimer sinceStart_;
    qint64 reportOverMs_;
    Mark lastTick_{};
    qint64 excludedNs_ = 0;
    std::vector<std::pair<qint64, qint64>> excludedSinceTick_; // the excluded calls' [start, end)
    qint64 longest_ = 0;
    std::vector<Gap> gaps_;
};

} // namespace tarvex::test
