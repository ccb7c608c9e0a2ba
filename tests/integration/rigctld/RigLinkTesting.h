#pragma once

#include "rig/OmniRig_TLB.h"

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvex::test {

// The process's QCoreApplication, made on first use.
void EnsureApplication();

// Runs the event loop until condition holds or timeoutMs passed; returns whether it holds.
template <typename Condition> bool WaitUntil(Condition condition, int timeoutMs = 15000);

// Measures the longest pause between event-loop iterations with a 10 ms timer.
class EventLoopGapMeter {
public:
    EventLoopGapMeter();
    // Forgets the pause in progress: for calls the test itself blocks in.
    void Restart();
    qint64 LongestMs() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer sinceTick_;
    qint64 longest_ = 0;
};

// Everything the rig link raised, in order.
struct RecordedEvents {
    int statusChanges = 0;
    std::vector<std::int32_t> params;
    std::vector<std::pair<std::string, std::string>> customReplies; // command, reply
    int eventsOfOtherRigs = 0;

    void AttachTo(TOmniRigX& rigLink);
};

std::string BytesOf(const RigVariant& value);

} // namespace tarvex::test

#include <QCoreApplication>
#include <QDeadlineTimer>

template <typename Condition> bool tarvex::test::WaitUntil(Condition condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}
