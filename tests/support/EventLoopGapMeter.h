#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace tarvex::test {

// The longest time the thread's event loop went without serving a 10 ms timer: how long the code under test
// held it up. Time the thread spent waiting for a CPU is left out where the kernel reports it (a loaded
// machine delays every program alike; it is no stall of the code's own).
class EventLoopGapMeter {
public:
    EventLoopGapMeter();
    // Forgets the pause in progress. Call it after each call the test itself blocks in (starting a process,
    // asking the simulated radio), so that only the code under test is measured.
    void Restart();
    qint64 LongestMs() const { return longest_; }

private:
    void Tick();

    QTimer timer_;
    QElapsedTimer sinceTick_;
    qint64 waitedForCpuNs_ = 0;
    qint64 longest_ = 0;
};

} // namespace tarvex::test
