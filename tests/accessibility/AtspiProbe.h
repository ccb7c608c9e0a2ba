#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <chrono>
#include <vector>

namespace tarvex::test {

// One node of a program's accessible tree or one accessibility event, as the AT-SPI client saw it.
using AtspiRecord = QJsonObject;

// A program (this test program unless told) as a screen reader sees it: atspi_probe.py (pyatspi, Debian's
// python3) on the session bus's accessibility bus. Every wait runs the event loop, so that the program can
// answer the client. Raises std::runtime_error when the client cannot run or cannot find the program.
class AtspiProbe {
public:
    // The accessible tree of the program with process id `pid` (this one unless told), depth first.
    static std::vector<AtspiRecord> Tree(qint64 pid = QCoreApplication::applicationPid());
    // Does the first action of that program's node named `name`, as a screen reader's user presses a button.
    static void Press(qint64 pid, const QString& name);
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
