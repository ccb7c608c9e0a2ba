#include "tests/support/EventLoopGapMeter.h"

#include <algorithm>
#include <fstream>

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

EventLoopGapMeter::EventLoopGapMeter(qint64 reportOverMs) : reportOverMs_(reportOverMs) {
    sinceStart_.start();
    lastTick_ = Now();
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
}

EventLoopGapMeter::Mark EventLoopGapMeter::Now() const {
    return {sinceStart_.nsecsElapsed(), WaitedForCpuNs()};
}

void EventLoopGapMeter::Exclude(const Mark& start) {
    // The call's wall time, less what of it was spent waiting for a CPU: that part is taken off the pause
    // as waiting already and must not be taken off twice.
    const Mark end = Now();
    excludedNs_ += (end.wallNs - start.wallNs) - (end.waitedForCpuNs - start.waitedForCpuNs);
}

void EventLoopGapMeter::Tick() {
    const Mark now = Now();
    const qint64 heldNs =
        (now.wallNs - lastTick_.wallNs) - (now.waitedForCpuNs - lastTick_.waitedForCpuNs) - excludedNs_;
    lastTick_ = now;
    excludedNs_ = 0;
    const qint64 heldMs = heldNs / 1000000;
    longest_ = std::max(longest_, heldMs);
    if (heldMs > reportOverMs_)
        gaps_.push_back({now.wallNs / 1000000, heldMs});
}

} // namespace tarvex::test
