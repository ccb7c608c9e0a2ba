#include "tests/accessibility/AtspiProbe.h"

#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <stdexcept>
#include <time.h>

namespace tarvex::test {

namespace {

// Debian's python3 with python3-pyatspi, whatever python3 comes first on the PATH.
constexpr const char* Python = "/usr/bin/python3";

QStringList ProbeArguments(const char* mode, qint64 pid = QCoreApplication::applicationPid()) {
    return {TARVEX_ATSPI_PROBE, mode, QString::number(pid)};
}

// Takes the complete lines out of `pending` as records.
void TakeRecords(QByteArray& pending, std::vector<AtspiRecord>& records) {
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        const QJsonDocument record = QJsonDocument::fromJson(line);
        if (!record.isObject())
            throw std::runtime_error("AT-SPI client wrote no record: " + line.toStdString());
        records.push_back(record.object());
    }
}

[[noreturn]] void Fail(QProcess& client, const std::string& what) {
    throw std::runtime_error("AT-SPI client " + what + ": " + client.readAllStandardError().toStdString());
}

// Runs the client to its end; raises unless it succeeded.
void Run(QProcess& client, const QStringList& arguments) {
    client.start(Python, arguments);
    if (!WaitUntil([&] { return client.state() == QProcess::NotRunning; }, 30s))
        Fail(client, "did not finish");
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        Fail(client, "failed");
}

} // namespace

std::vector<AtspiRecord> AtspiProbe::Tree(qint64 pid) {
    QProcess client;
    Run(client, ProbeArguments("tree", pid));
    QByteArray output = client.readAllStandardOutput();
    std::vector<AtspiRecord> tree;
    TakeRecords(output, tree);
    return tree;
}

void AtspiProbe::Press(qint64 pid, const QString& name) {
    QProcess client;
    Run(client, ProbeArguments("press", pid) << name);
}

AtspiEventWatch::AtspiEventWatch() {
    client_.start(Python, ProbeArguments("watch"));
    if (!WaitUntil([&] { return client_.state() == QProcess::NotRunning || !Events().empty(); }, 30s) ||
        client_.state() == QProcess::NotRunning)
        Fail(client_, "did not start listening");
    if (events_.front().value("type").toString() != "ready")
        Fail(client_, "wrote an event before it listened");
    events_.clear();
}

AtspiEventWatch::~AtspiEventWatch() {
    client_.closeWriteChannel();
    if (!client_.waitForFinished(5000))
        client_.kill();
    client_.waitForFinished(5000);
}

const std::vector<AtspiRecord>& AtspiEventWatch::Events() {
    pending_ += client_.readAllStandardOutput();
    TakeRecords(pending_, events_);
    return events_;
}

double MonotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace tarvex::test
