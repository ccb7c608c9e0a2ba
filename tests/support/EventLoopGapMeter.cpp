#include "tests/support/EventLoopGapMeter.h"

#include <algorithm>
#include <fstream>
#include <utility>

namespace tarvex::test {

namespace {

// How long this thread has waited on a run queue, in ns; 0 where the kernel does not say.
qint64 WaitedForCpuNs() {
    std::ifstream schedstat("/proc/thread-self/schedstat");
    qint64 onCpuNs = 0;
    qint64 waitedNs = 0;
    return schedstat >> onCpuNs >> waitedNs ? waitedNs : 0;
}

} // namespace

EventLoopGapMeter::EventLoopGapMeter() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
    Restart();
}

void EventLoopGapMeter::Restart() {
    sinceTick_.restart();
    waitedForCpuNs_ = WaitedForCpuNs();
}

void EventLoopGapMeter::Tick() {
    const qint64 wallMs = sinceTick_.restart();
    const qint64 waitedNs = WaitedForCpuNs();
    const qint64 waitedMs = (waitedNs - std::exchange(waitedForCpuNs_, waitedNs)) / 1000000;
    longest_ = std::max(longest_, wallMs - waitedMs);
}

} // namespace tarvex::test
