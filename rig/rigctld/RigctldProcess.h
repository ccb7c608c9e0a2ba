#pragma once

#include "rig/RigLinkSettings.h"

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <string>

namespace tarvex {

// Where the program's own rigctld listens; only this machine may reach it.
inline constexpr const char* OwnRigctldHost = "127.0.0.1";

// The rigctld arguments for the radio of the settings (Model, Device, Baud, Port). Each value is one
// argument of its own: a device path with spaces or a leading dash stays one path.
QStringList RigctldArguments(const RigLinkSettings& settings);

// Why this user cannot open the radio's serial device (missing, or not permitted), or an empty text.
QString SerialDeviceProblem(const QString& device);

// The settings the rig link connects with: those given, but on OwnRigctldHost when the program runs
// rigctld itself.
RigLinkSettings ConnectionSettings(const RigLinkSettings& settings);

// The program's own rigctld for the radio of the settings. It is started at once, started again with a
// growing pause whenever it ends, and ended with this object; Listening tells when it listens, nothing here
// waits for it. It is also told to die with the program, so that none is left behind even when the program
// is killed.
class RigctldProcess : public QObject {
    Q_OBJECT

public:
    static constexpr int FirstRestartMs = 500;
    static constexpr int LongestRestartMs = 8000;
    // A daemon that ran this long before it ended starts the pauses over.
    static constexpr int SteadyRunMs = 10000;
    static constexpr int StderrLinesKept = 4;
    static constexpr int StopGraceMs = 2000;
    // How often a started daemon is looked for on its port.
    static constexpr int ListenCheckMs = 50;

    explicit RigctldProcess(RigLinkSettings settings, QObject* parent = nullptr);
    ~RigctldProcess() override;
    RigctldProcess(const RigctldProcess&) = delete;
    RigctldProcess& operator=(const RigctldProcess&) = delete;

    // Ends the daemon without waiting for it: Ended follows (at once when none runs); the daemon is
    // killed when it has not ended after StopGraceMs.
    void Stop();
    // Why the daemon is not running or what it said last: empty while it runs and has said nothing.
    std::string Problem() const;

signals:
    // The daemon listens on its port (once per start).
    void Listening();
    // After Stop: no daemon runs any more.
    void Ended();

private:
    void Start();
    void OnFinished(int exitCode, QProcess::ExitStatus status);
    void OnStderr();
    void ScheduleRestart();
    // The problem that keeps the daemon from starting at all, or an empty text.
    QString StartProblem() const;
    QString ExitProblem(int exitCode, QProcess::ExitStatus status) const;
    QString StderrText() const;

    RigLinkSettings settings_;
    QProcess process_;
    QTimer restart_;
    QTimer listenCheck_;
    int restartMs_ = FirstRestartMs;
    qint64 startedAtMs_ = 0;
    bool stopping_ = false;
    QString problem_;
    QString stderrPending_;
    std::deque<QString> stderrLines_;
};

} // namespace tarvex
