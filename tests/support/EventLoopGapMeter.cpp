#include "tests/support/EventLoopGapMeter.h"

#include <algorithm>

namespace tarvex::test {

EventLoopGapMeter::EventLoopGapMeter() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout,
                     [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
    timer_.start();
    sinceTick_.start();
}

void EventLoopGapMeter::Restart() {
    sinceTick_.restart();
}

} // namespace tarvex::test
