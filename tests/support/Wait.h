#pragma once

#include <chrono>
#include <functional>

namespace tarvex::test {

using namespace std::chrono_literals;

// Runs the event loop until the condition holds; false when it did not within the time. Between checks the
// thread waits in the event loop, never in a sleep, so timers and sockets are served all along.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 15s);

} // namespace tarvex::test
