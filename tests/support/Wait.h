#pragma once

#include <chrono>
#include <functional>

namespace tarvex::test {

using namespace std::chrono_literals;

// Runs the event loop until the condition holds; false when it did not within the time. Between checks the
// thread waits in the event loop, never in a sleep, so timers and sockets are served all along.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 15s);

// The same for a test without an event loop: the thread sleeps 50 ms between checks.
bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

} // namespace tarvex::test
