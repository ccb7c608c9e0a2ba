#include "tests/support/EventLoopGapMeter.h"

#include <algorithm>

namespace tarvex::test {

namespace {

// Shorter pauses are not worth waiting for the probe.
constexpr qint64 CheckStandstillOverNs = 20'000'000;

} // namespace

EventLoopGapMeter::EventLoopGapMeter(qint64 reportOverMs) : reportOverMs_(reportOverMs) {
    sinceStart_.start();
    lastTick_ = Now();
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
}

EventLoopGapMeter::Mark EventLoopGapMeter::Now() const {
    return {MachineStandstillProbe::NowNs(), runQueue_.Ns()};
}

void EventLoopGapMeter::Exclude(const Mark& start) {
    // The call's wall time, less what of it was spent waiting for a CPU: that part is taken off the pause
    // as waiting already and must not be taken off twice.
    const Mark end = Now();
    excludedNs_ += (end.wallNs - start.wallNs) - (end.waitedForCpuNs - start.waitedForCpuNs);
    excludedSinceTick_.emplace_back(start.wallNs, end.wallNs);
}

void EventLoopGapMeter::Tick() {
    const Mark now = Now();
    qint64 heldNs =
        (now.wallNs - lastTick_.wallNs) - (now.waitedForCpuNs - lastTick_.waitedForCpuNs) - excludedNs_;
    qint64 stillNs = 0;
    if (heldNs > CheckStandstillOverNs) {
        machine_.CatchUp(now.wallNs);
        stillNs = machine_.StillNs(lastTick_.wallNs, now.wallNs);
        // An excluded call's whole duration is out already, standstill and all.
        for (const auto& [start, end] : excludedSinceTick_)
            stillNs -= machine_.StillNs(start, end);
        stillNs = std::clamp<qint64>(stillNs, 0, heldNs);
        heldNs -= stillNs;
    }
    lastTick_ = now;
    excludedNs_ = 0;
    excludedSinceTick_.clear();
    machine_.ForgetBefore(now.wallNs);
    const qint64 heldMs = heldNs / 1000000;
    longest_ = std::max(longest_, heldMs);
    if (heldMs + stillNs / 1000000 > reportOverMs_)
        gaps_.push_back({sinceStart_.elapsed(), heldMs, stillNs / 1000000});
}

} // namespace tarvex::test
