/*
 * Runs a rigctld daemon as a child process and keeps it running, with free functions for its
 * arguments, the link's settings and the serial device check. Each start first looks for what
 * would make it fail, then launches the program and checks the port on a timer until the daemon
 * listens. A failed check, a failed launch and an unexpected exit each leave a problem text and
 * lead to the same delayed restart. Stopping sets a flag that turns the next exit into the end of
 * the cycle. Everything runs on signals and timers; only the destructor waits for the daemon to
 * end.
 */
#include "rig/rigctld/RigctldProcess.h"

#include "rig/rigctld/HamlibPrograms.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <algorithm>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace tarvex {

namespace {

// Whether another socket holds the loopback port (our own daemon is not running when this is asked). Qt
// listens with address reuse like rigctld, so connections of an ended daemon in TIME_WAIT do not count.
bool PortInUse(int port) {
    // The probe is closed when it goes out of scope, so the port is free again before rigctld
    // starts. A listen that fails for another reason does not count as a busy port.
    QTcpServer probe;
    return !probe.listen(QHostAddress::LocalHost, static_cast<quint16>(port)) &&
           probe.serverError() == QAbstractSocket::AddressInUseError;
}

// Whether a socket listens on the loopback port, read from the kernel's table: a probe connection would
// cost rigctld a radio query. Where there is no such table, the probe it is.
bool Listens(int port) {
#ifndef __linux__
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    return probe.waitForConnected(200);
#else
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QString wanted = QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    constexpr auto ListenState = "0A";
    QTextStream lines(&table);
    lines.readLine(); // column names
    while (!lines.atEnd()) {
        // The columns are padded with spaces, so they are collapsed before the split; field 1 is
        // then the local address and field 3 the socket state.
        const QStringList fields = lines.readLine().simplified().split(QLatin1Char(' '));
        if (fields.size() > 3 && fields[1] == wanted && fields[3] == QLatin1String(ListenState))
            return true;
    }
    return false;
#endif
}

// Why the program's own rigctld cannot run, as the operator reads it.
QString PortBusyProblem(int port) {
    return QStringLiteral(
               "Port %1 on %2 is already in use by another program, so rigctld cannot listen there; "
               "choose another port in the rig settings")
        .arg(port)
        .arg(QLatin1String(OwnRigctldHost));
}

QString ModelUnknownProblem(int model) {
    return QStringLiteral(
               "The installed Hamlib knows no radio model %1; choose the radio in the rig settings")
        .arg(model);
}

} // namespace

QStringList RigctldArguments(const RigLinkSettings& settings) {
    QStringList arguments = HamlibRadioArguments(settings);
    arguments << QStringLiteral("--listen-addr=") + QLatin1String(OwnRigctldHost)
              << QStringLiteral("--port=%1").arg(settings.Port)
              // Every read reaches the radio, so a change shows at the next poll instead of after the cache.
              << QStringLiteral("--set-conf=cache_timeout=0");
    return arguments;
}

RigLinkSettings ConnectionSettings(const RigLinkSettings& settings) {
    RigLinkSettings connection = settings;
    if (settings.Model != 0)
        connection.Host = OwnRigctldHost;
    return connection;
}

QString SerialDeviceProblem(const QString& device) {
#ifdef _WIN32
    // COM ports are no files to look at.
    Q_UNUSED(device);
    return {};
#else
    if (device.isEmpty())
        return {};
    const QByteArray path = QFile::encodeName(device);
    struct stat info {};
    if (stat(path.constData(), &info) != 0)
        return QStringLiteral("The radio's serial device %1 does not exist; is the radio connected and "
                              "switched on?")
            .arg(device);
    // Only a refused permission is reported here; another failure of access gives an empty text
    // and the start goes on.
    if (access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES)
        return QStringLiteral("Permission denied on the radio's serial device %1: the user must be in the "
                              "dialout group (sudo adduser $USER dialout, then log in again)")
            .arg(device);
    return {};
#endif
}

RigctldProcess::RigctldProcess(RigLinkSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    restart_.setSingleShot(true);
    process_.setStandardInputFile(QProcess::nullDevice());
    // Only stderr is read; standard output left on a pipe would pile up unread in QProcess.
    process_.setStandardOutputFile(QProcess::nullDevice());
#ifdef __linux__
    // The daemon dies with the program's main thread, even when the program is killed outright.
    const pid_t parentId = getpid();
    // This runs in the child between fork and exec, so it may make only async-signal-safe calls.
    process_.setChildProcessModifier([parentId] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no signal would come; a changed parent id
        // reveals that, and the child leaves by itself.
        if (getppid() != parentId)
            _exit(1);
    });
#endif
    connect(&restart_, &QTimer::timeout, this, [this] { Start(); });
    connect(&listenCheck_, &QTimer::timeout, this, [this] {
        if (!Listens(settings_.Port))
            return;
        // Stopped before the signal, so one start gives at most one Listening.
        listenCheck_.stop();
        emit Listening();
    });
    connect(&process_, &QProcess::readyReadStandardError, this, [this] { OnStderr(); });
    connect(&process_, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { OnFinished(exitCode, status); });
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess sends no finished signal after a failed launch, so the restart is arranged
        // here; a crash also arrives as finished and is left to OnFinished.
        if (error == QProcess::FailedToStart) {
            listenCheck_.stop();
            problem_ = RigctldMissingProblem(settings_.Rigctld);
            ScheduleRestart();
        }
    });
    Start();
}

RigctldProcess::~RigctldProcess() {
    // Nobody hears of a daemon ending with this object.
    blockSignals(true);
    // Blocking signals silences this object but not process_, whose finished signal still reaches
    // OnFinished during the wait; the flag keeps it from scheduling a restart.
    stopping_ = true;
    restart_.stop();
    listenCheck_.stop();
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(2000)) {
        process_.kill();
        process_.waitForFinished(1000);
    }
}

void RigctldProcess::Start() {
    // Output of the previous run must not explain the failure of this one.
    stderrLines_.clear();
    stderrPending_.clear();
    problem_ = StartProblem();
    if (!problem_.isEmpty()) {
        ScheduleRestart();
        return;
    }
    const QString program = RigctldProgram(settings_.Rigctld);
    if (program.isEmpty()) {
        problem_ = RigctldMissingProblem(settings_.Rigctld);
        ScheduleRestart();
        return;
    }
    startedAtMs_ = QDateTime::currentMSecsSinceEpoch();
    process_.start(program, RigctldArguments(settings_));
    listenCheck_.start(ListenCheckMs);
}

void RigctldProcess::Stop() {
    stopping_ = true;
    restart_.stop();
    listenCheck_.stop();
    if (process_.state() == QProcess::NotRunning) {
        emit Ended();
        return;
    }
    // Killing a process that has already ended does nothing, so the timer need not be cancelled.
    // In both cases Ended comes from OnFinished.
    QTimer::singleShot(StopGraceMs, this, [this] { process_.kill(); });
    process_.terminate();
}

QString RigctldProcess::StartProblem() const {
    if (const QString device = SerialDeviceProblem(QString::fromStdString(settings_.Device));
        !device.isEmpty())
        return device;
    if (PortInUse(settings_.Port))
        return PortBusyProblem(settings_.Port);
    return {};
}

void RigctldProcess::OnStderr() {
    // A chunk may end in the middle of a line: "ab\ncd" followed by "e\n" gives the lines "ab" and
    // "cde", with "cd" held back in between.
    stderrPending_ += QString::fromLocal8Bit(process_.readAllStandardError());
    qsizetype end = 0;
    while ((end = stderrPending_.indexOf(QLatin1Char('\n'))) >= 0) {
        const QString line = stderrPending_.left(end).trimmed();
        stderrPending_.remove(0, end + 1);
        if (line.isEmpty())
            continue;
        stderrLines_.push_back(line);
        if (stderrLines_.size() > StderrLinesKept)
            stderrLines_.pop_front();
    }
}

QString RigctldProcess::StderrText() const {
    QStringList lines(stderrLines_.begin(), stderrLines_.end());
    // A last message without a line break is still shown.
    if (!stderrPending_.trimmed().isEmpty())
        lines << stderrPending_.trimmed();
    return lines.join(QStringLiteral(" / "));
}

void RigctldProcess::OnFinished(int exitCode, QProcess::ExitStatus status) {
    listenCheck_.stop();
    if (stopping_) {
        emit Ended();
        return;
    }
    // Takes in what is left in the pipe before the exit is explained from it.
    OnStderr();
    problem_ = ExitProblem(exitCode, status);
    // Must come before ScheduleRestart, which uses restartMs_: after a run of 10 s or more the
    // next pause is 500 ms again.
    if (QDateTime::currentMSecsSinceEpoch() - startedAtMs_ >= SteadyRunMs)
        restartMs_ = FirstRestartMs;
    ScheduleRestart();
}

QString RigctldProcess::ExitProblem(int exitCode, QProcess::ExitStatus status) const {
    const QString said = StderrText();
    if (said.contains(QLatin1String("Unknown rig num")))
        return ModelUnknownProblem(settings_.Model);
    // rigctld ends silently when it cannot listen.
    if (said.isEmpty() && status == QProcess::NormalExit && PortInUse(settings_.Port))
        return PortBusyProblem(settings_.Port);
    const QString how = status == QProcess::CrashExit
                            ? QStringLiteral("rigctld was stopped by a signal")
                            : QStringLiteral("rigctld ended with exit code %1").arg(exitCode);
    return said.isEmpty() ? how : how + QStringLiteral(": ") + said;
}

void RigctldProcess::ScheduleRestart() {
    // A start already pending stays as it is, so the pause doubles once per restart.
    if (stopping_ || restart_.isActive())
        return;
    // Successive short runs wait 500, 1000, 2000, 4000 and then 8000 ms each time.
    restart_.start(restartMs_);
    restartMs_ = std::min(restartMs_ * 2, LongestRestartMs);
}

std::string RigctldProcess::Problem() const {
    // During the pause before a restart, problem_ still tells why the last attempt failed.
    if (process_.state() == QProcess::Running && problem_.isEmpty())
        return StderrText().toStdString();
    return problem_.toStdString();
}

} // namespace tarvex
