/*
 * Drives several interval timers from one single-shot QTimer, armed for the earliest due time.
 * SetInterval gives a timer a due time and a restart number, then rearms; ServeDueTimers runs the
 * timers due together as one batch and rearms. The group holds plain pointers, so it must outlive
 * its timers.
 */
#include "app/WindowTimer.h"

#include <algorithm>
#include <utility>

namespace tarvex {

WindowTimerGroup::WindowTimerGroup(QObject* parent) : QObject(parent) {
    wakeUp_.setSingleShot(true);
    wakeUp_.setTimerType(Qt::PreciseTimer);
    connect(&wakeUp_, &QTimer::timeout, this, &WindowTimerGroup::ServeDueTimers);
}

WindowTimerGroup::~WindowTimerGroup() = default;

void WindowTimerGroup::Attach(WindowTimer& timer) {
    timers_.push_back(&timer);
}

void WindowTimerGroup::Detach(WindowTimer& timer) {
    std::erase(timers_, &timer);
    Reschedule();
}

WindowTimerGroup::Clock::time_point WindowTimerGroup::StartTime() const {
    // Timers set by the handlers of one batch count from the same instant, so equal intervals come
    // due together.
    return batchTime_.value_or(Clock::now());
}

void WindowTimerGroup::Reschedule() {
    if (batchTime_)
        return; // the batch reschedules when it ends
    std::optional<Clock::time_point> earliest;
    for (const WindowTimer* timer : timers_)
        if (timer->interval_ != 0 && (!earliest || timer->due_ < *earliest))
            earliest = timer->due_;
    if (!earliest) {
        wakeUp_.stop();
        return;
    }
    // Rounded up so as not to wake early: 12.3 ms left waits 13.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*earliest - Clock::now());
    wakeUp_.start(std::max(wait, std::chrono::milliseconds::zero()));
}

void WindowTimerGroup::ServeDueTimers() {
    const auto now = Clock::now();
    struct PendingTick {
        WindowTimer* timer;
        std::uint64_t restartNumber;
    };
    std::vector<PendingTick> batch;
    for (WindowTimer* timer : timers_)
        if (timer->interval_ != 0 && timer->due_ <= now + CoincidenceWindow)
            batch.push_back({timer, timer->restartNumber_});
    // Highest restart number first: 7 runs before 4.
    std::ranges::sort(batch, std::ranges::greater{}, &PendingTick::restartNumber);

    batchTime_ = now;
    for (const PendingTick& tick : batch) {
        // A handler earlier in the batch may have restarted, stopped or destroyed this timer.
        if (std::ranges::find(timers_, tick.timer) == timers_.end() ||
            tick.timer->restartNumber_ != tick.restartNumber)
            continue;
        // Counted from now, so missed periods are dropped: a 100 ms timer served at 350 is next
        // due at 450. Set before the handler runs, so that a SetInterval in it has the last word.
        tick.timer->due_ = now + std::chrono::milliseconds(tick.timer->interval_);
        tick.timer->onTimer_();
    }
    // Cleared first, as Reschedule does nothing during a batch.
    batchTime_.reset();
    Reschedule();
}

WindowTimer::WindowTimer(WindowTimerGroup& group, std::function<void()> onTimer)
    : group_(group), onTimer_(std::move(onTimer)) {
    group_.Attach(*this);
}

WindowTimer::~WindowTimer() {
    group_.Detach(*this);
}

void WindowTimer::SetInterval(int ms) {
    ms = std::max(ms, 0);
    // Setting the same interval again leaves the running countdown alone.
    if (ms == interval_)
        return;
    interval_ = ms;
    restartNumber_ = group_.NextRestartNumber();
    due_ = group_.StartTime() + std::chrono::milliseconds(ms);
    group_.Reschedule();
}

} // namespace tarvex
