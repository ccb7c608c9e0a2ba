#include "tests/support/MachineStandstillProbe.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <latch>
#include <sched.h>
#include <string>
#include <time.h>
#include <unistd.h>

namespace tarvex::test {

namespace {

constexpr qint64 StepNs = 2'000'000;
// A timer wakes a thread within well under a millisecond.
constexpr qint64 LateNs = 2'000'000;
// On a loaded machine a sentinel may wait tens of ms for a CPU after a standstill.
constexpr qint64 LongestCatchUpNs = 100'000'000;
// What a thread's account may run ahead of the clock read just before it.
constexpr qint64 ReadSkewNs = 500'000;

std::vector<int> UsableCpus() {
    std::vector<int> cpus;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                cpus.push_back(cpu);
    return cpus;
}

void PinTo(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// The part of every list's spans that all of them share.
std::vector<std::pair<qint64, qint64>> Common(const std::vector<std::pair<qint64, qint64>>& a,
                                              const std::vector<std::pair<qint64, qint64>>& b) {
    std::vector<std::pair<qint64, qint64>> common;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        const qint64 from = std::max(i->first, j->first);
        const qint64 to = std::min(i->second, j->second);
        if (from < to)
            common.emplace_back(from, to);
        if (i->second < j->second)
            ++i;
        else
            ++j;
    }
    return common;
}

} // namespace

ThreadSchedStat::ThreadSchedStat(pid_t thread)
    : file_(
          open(("/proc/self/task/" + std::to_string(thread) + "/schedstat").c_str(), O_RDONLY | O_CLOEXEC)) {}

ThreadSchedStat::~ThreadSchedStat() {
    if (file_ >= 0)
        close(file_);
}

std::optional<SchedTimes> ThreadSchedStat::Read() const {
    char text[96];
    const ssize_t length = file_ < 0 ? -1 : pread(file_, text, sizeof text - 1, 0);
    if (length <= 0)
        return std::nullopt;
    text[length] = '\0';
    char* afterRan = nullptr;
    SchedTimes times;
    times.ranNs = std::strtoll(text, &afterRan, 10);
    times.waitedNs = std::strtoll(afterRan, nullptr, 10);
    // Every thread that can be asked has run.
    if (times.ranNs <= 0)
        return std::nullopt;
    return times;
}

MachineStandstillProbe::MachineStandstillProbe(pid_t watched) : watched_(watched) {
    std::vector<int> cpus = UsableCpus();
    if (cpus.empty())
        cpus.push_back(-1);
    // Two at least: on one CPU a single sentinel kept from running alone would look like a standstill.
    const std::size_t count = std::max<std::size_t>(2, cpus.size());
    std::latch started(static_cast<std::ptrdiff_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        auto sentinel = std::make_unique<Sentinel>();
        sentinel->runner = std::thread([this, &started, cpu = cpus[i % cpus.size()], &one = *sentinel] {
            if (cpu >= 0)
                PinTo(cpu);
            one.thread = gettid();
            started.count_down();
            Run(one);
        });
        sentinels_.push_back(std::move(sentinel));
    }
    started.wait();
}

MachineStandstillProbe::~MachineStandstillProbe() {
    stop_ = true;
    for (const auto& sentinel : sentinels_)
        sentinel->runner.join();
}

qint64 MachineStandstillProbe::NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MachineStandstillProbe::CatchUp(qint64 nowNs) const {
    const auto behind = [&] {
        return std::any_of(sentinels_.begin(), sentinels_.end(),
                           [&](const auto& sentinel) { return sentinel->awakeAtNs < nowNs; });
    };
    while (behind() && NowNs() - nowNs < LongestCatchUpNs)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

qint64 MachineStandstillProbe::StillNs(qint64 fromNs, qint64 toNs) const {
    Spans common{{fromNs, toNs}};
    for (const auto& sentinel : sentinels_) {
        std::lock_guard lock(sentinel->mutex);
        common = Common(common, sentinel->still);
    }
    qint64 still = 0;
    for (const auto& [from, to] : common)
        still += to - from;
    return still;
}

void MachineStandstillProbe::ForgetBefore(qint64 beforeNs) {
    for (const auto& sentinel : sentinels_) {
        std::lock_guard lock(sentinel->mutex);
        std::erase_if(sentinel->still, [beforeNs](const auto& span) { return span.second <= beforeNs; });
    }
}

std::vector<pid_t> MachineStandstillProbe::SentinelThreads() const {
    std::vector<pid_t> threads;
    for (const auto& sentinel : sentinels_)
        threads.push_back(sentinel->thread);
    return threads;
}

void MachineStandstillProbe::Run(Sentinel& sentinel) const {
    const ThreadSchedStat own(gettid());
    const ThreadSchedStat watched(watched_);
    std::optional<SchedTimes> ownBefore = own.Read();
    std::optional<SchedTimes> watchedBefore = watched.Read();
    qint64 due = NowNs();
    qint64 before = due;
    while (!stop_) {
        due += StepNs;
        const timespec wake{static_cast<time_t>(due / 1'000'000'000), static_cast<long>(due % 1'000'000'000)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
        const qint64 now = NowNs();
        const std::optional<SchedTimes> ownNow = own.Read();
        const std::optional<SchedTimes> watchedNow = watched.Read();
        if (ownBefore && ownNow && watchedBefore && watchedNow) {
            // Late without having waited for a CPU. Nothing runs in a standstill that could read the watched
            // thread's account at its ends: all threads go on together after it, the watched one may run
            // before this one reads. So the standstill is no longer than what is left of the time since this
            // sentinel last woke once all that the watched thread ran or waited is taken out.
            const qint64 watchedActive =
                (watchedNow->ranNs - watchedBefore->ranNs) + (watchedNow->waitedNs - watchedBefore->waitedNs);
            const qint64 still = std::min(now - due - (ownNow->waitedNs - ownBefore->waitedNs),
                                          now - before - watchedActive + ReadSkewNs);
            if (still > LateNs) {
                std::lock_guard lock(sentinel.mutex);
                sentinel.still.emplace_back(due, due + still);
            }
        }
        before = now;
        ownBefore = ownNow;
        watchedBefore = watchedNow;
        sentinel.awakeAtNs = now;
        due = std::max(due, now - StepNs);
    }
}

} // namespace tarvex::test
