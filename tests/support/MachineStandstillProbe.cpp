#include "tests/support/MachineStandstillProbe.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace tarvex::test {

namespace {

constexpr qint64 StepNs = 2'000'000;
// A timer wakes a thread within well under a millisecond.
constexpr qint64 LateNs = 2'000'000;
constexpr qint64 LongestCatchUpNs = 10'000'000;

} // namespace

RunQueueWait::RunQueueWait() : schedstat_(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}

RunQueueWait::~RunQueueWait() {
    if (schedstat_ >= 0)
        close(schedstat_);
}

qint64 RunQueueWait::Ns() const {
    char text[96];
    const ssize_t length = schedstat_ < 0 ? -1 : pread(schedstat_, text, sizeof text - 1, 0);
    if (length <= 0)
        return -1;
    text[length] = '\0';
    char* afterOnCpu = nullptr;
    std::strtoll(text, &afterOnCpu, 10);
    return std::strtoll(afterOnCpu, nullptr, 10);
}

MachineStandstillProbe::MachineStandstillProbe() : thread_([this] { Run(); }) {}

MachineStandstillProbe::~MachineStandstillProbe() {
    stop_ = true;
    thread_.join();
}

qint64 MachineStandstillProbe::NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MachineStandstillProbe::CatchUp(qint64 nowNs) const {
    while (awakeAtNs_ < nowNs && NowNs() - nowNs < LongestCatchUpNs)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

qint64 MachineStandstillProbe::StillNs(qint64 fromNs, qint64 toNs) const {
    std::lock_guard lock(mutex_);
    qint64 still = 0;
    for (const auto& [from, to] : still_)
        still += std::max<qint64>(0, std::min(to, toNs) - std::max(from, fromNs));
    return still;
}

void MachineStandstillProbe::ForgetBefore(qint64 beforeNs) {
    std::lock_guard lock(mutex_);
    std::erase_if(still_, [beforeNs](const auto& interval) { return interval.second <= beforeNs; });
}

void MachineStandstillProbe::Run() {
    // Without the kernel's account of waiting for a CPU, a late wake-up proves nothing: none is recorded.
    const RunQueueWait runQueue;
    qint64 waited = runQueue.Ns();
    const bool accounted = waited >= 0;
    qint64 due = NowNs();
    while (!stop_) {
        due += StepNs;
        const timespec wake{static_cast<time_t>(due / 1'000'000'000), static_cast<long>(due % 1'000'000'000)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
        const qint64 now = NowNs();
        const qint64 nowWaited = runQueue.Ns();
        const qint64 still = now - due - (nowWaited - waited);
        waited = nowWaited;
        if (accounted && still > LateNs) {
            std::lock_guard lock(mutex_);
            still_.emplace_back(due, due + still);
        }
        awakeAtNs_ = now;
        due = std::max(due, now - StepNs);
    }
}

} // namespace tarvex::test
