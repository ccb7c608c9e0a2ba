#include "tests/support/EventLoopGapMeter.h"

#include <algorithm>
#include <unistd.h>

namespace tarvex::test {

namespace {

// Shorter pauses are not worth waiting for the probe.
constexpr qint64 CheckStandstillOverNs = 20'000'000;

} // namespace

EventLoopGapMeter::EventLoopGapMeter(qint64 reportOverMs)
    : machine_(gettid()), thread_(gettid()), reportOverMs_(reportOverMs) {
    sinceStart_.start();
    lastTick_ = Now();
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
}

EventLoopGapMeter::Mark EventLoopGapMeter::Now() const {
    // Without the kernel's account nothing is taken off as waiting for a CPU.
    return {MachineStandstillProbe::NowNs(), thread_.Read().value_or(SchedTimes{})};
}

void EventLoopGapMeter::Exclude(const Mark& start) {
    // The call's wall time, less what of it was spent waiting for a CPU: that part is taken off the pause
    // as waiting already and must not be taken off twice.
    const Mark end = Now();
    excludedNs_ += (end.wallNs - start.wallNs) - (end.thread.waitedNs - start.thread.waitedNs);
    excludedSinceTick_.emplace_back(start.wallNs, end.wallNs);
}

void EventLoopGapMeter::Tick() {
    const Mark now = Now();
    const qint64 waitedNs = now.thread.waitedNs - lastTick_.thread.waitedNs;
    const qint64 wallNs = now.wallNs - lastTick_.wallNs;
    qint64 heldNs = wallNs - waitedNs - excludedNs_;
    qint64 stillNs = 0;
    Mark next = now;
    if (heldNs > CheckStandstillOverNs) {
        machine_.CatchUp(now.wallNs);
        // That wait is the meter's own, no pause of the code's.
        next = Now();
        stillNs = machine_.StillNs(lastTick_.wallNs, now.wallNs);
        // An excluded call's whole duration is out already, standstill and all.
        for (const auto& [start, end] : excludedSinceTick_)
            stillNs -= machine_.StillNs(start, end);
        // While the thread ran or waited for a CPU it did not stand still, and its waiting is out already.
        const qint64 offCpuNs = wallNs - waitedNs - (now.thread.ranNs - lastTick_.thread.ranNs);
        stillNs = std::max<qint64>(0, std::min({stillNs, heldNs, offCpuNs}));
        heldNs -= stillNs;
    }
    lastTick_ = next;
    excludedNs_ = 0;
    excludedSinceTick_.clear();
    machine_.ForgetBefore(now.wallNs);
    const qint64 heldMs = heldNs / 1000000;
    longest_ = std::max(longest_, heldMs);
    if (heldMs + stillNs / 1000000 > reportOverMs_)
        gaps_.push_back({sinceStart_.elapsed(), heldMs, stillNs / 1000000});
}

} // namespace tarvex::test
