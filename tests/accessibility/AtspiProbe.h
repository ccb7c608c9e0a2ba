#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <chrono>
#include <vector>

namespace tarvex::test {

// One node of a program's accessible tree or one accessibility event, as the AT-SPI client saw it.
using AtspiRecord = QJsonObject;

// This test program as a screen reader sees it: atspi_probe.py (pyatspi, Debian's python3) on the session
// bus's accessibility bus. Every wait runs the event loop, so that the program can answer the client.
// Raises std::runtime_error when the client cannot run or cannot find the program.
class AtspiProbe {
public:
    // The accessible tree of this program, depth first.
    static std::vector<AtspiRecord> Tree();
};

// The accessibility events of this program from the start on, as the client receives them.
class AtspiEventWatch {
public:
    // Returns once the client listens.
    AtspiEventWatch();
    ~AtspiEventWatch();
    AtspiEventWatch(const AtspiEventWatch&) = delete;
    AtspiEventWatch& operator=(const AtspiEventWatch&) = delete;

    // The events received so far (reads what the client wrote meanwhile; does not wait).
    const std::vector<AtspiRecord>& Events();

private:
    QProcess client_;
    QByteArray pending_;
    std::vector<AtspiRecord> events_;
};

// Seconds on the clock the client stamps its records with (CLOCK_MONOTONIC).
double MonotonicSeconds();

} // namespace tarvex::test
