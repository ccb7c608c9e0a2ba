#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarvex {

class WindowTimer;

// Serves a group of window timers from one Qt timer, in the order the split blink needs.
//
// The blink hands over between two 500 ms timers: each handler restarts the other timer, which must drop the
// other timer's pending tick. Once both run they fall due together, and the phases alternate only when the
// timer restarted last is served first. Qt serves timers that fall due together in the order they were
// started, and a timer restarted inside a handler falls due a few ms after the other one, so plain QTimers
// keep one phase for ever. Here timers of one group that fall due within CoincidenceWindow of each other
// are served as one batch, the most recently restarted first; a timer restarted or stopped by an earlier
// handler of the batch loses its tick; and every start inside a batch counts from the batch's time, so
// timers handed over in one batch fall due together again.
//
// While a handler runs (a modal error box included) the group serves nothing else.
class WindowTimerGroup : public QObject {
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds CoincidenceWindow{10};

    explicit WindowTimerGroup(QObject* parent = nullptr);
    ~WindowTimerGroup() override;
    WindowTimerGroup(const WindowTimerGroup&) = delete;
    WindowTimerGroup& operator=(const WindowTimerGroup&) = delete;

private:
    friend class WindowTimer;

    void Attach(WindowTimer& timer);
    void Detach(WindowTimer& timer);
    // The moment a start counts from: the batch's time while serving one, else now.
    Clock::time_point StartTime() const;
    std::uint64_t NextRestartNumber() { return ++restartCount_; }
    // Arms the Qt timer for the earliest running timer.
    void Reschedule();
    void ServeDueTimers();

    QTimer wakeUp_;
    std::vector<WindowTimer*> timers_;
    std::optional<Clock::time_point> batchTime_;
    std::uint64_t restartCount_ = 0;
};

// A window timer: it runs while its interval is not 0. Setting a different interval restarts it, setting the
// interval it already has leaves it running undisturbed, setting 0 stops it. The handler must not throw.
class WindowTimer {
public:
    WindowTimer(WindowTimerGroup& group, std::function<void()> onTimer);
    ~WindowTimer();
    WindowTimer(const WindowTimer&) = delete;
    WindowTimer& operator=(const WindowTimer&) = delete;

    void SetInterval(int ms);

private:
    friend class WindowTimerGroup;

    WindowTimerGroup& group_;
    std::function<void()> onTimer_;
    int interval_ = 0;
    WindowTimerGroup::Clock::time_point due_;
    // Changes on every start and stop, so that a batch can tell a timer restarted since it was collected.
    std::uint64_t restartNumber_ = 0;
};

} // namespace tarvex
