#include "settings/dialog/RadioCheck.h"

#include "rig/HamlibFamilies.h"
#include "rig/flrig/FlrigPoll.h"
#include "rig/rigctld/HamlibPrograms.h"
#include "rig/rigctld/RigctldProcess.h"

#include <QFileInfo>

namespace tarvex {

namespace {

QString Address(const std::string& host, int port) {
    return QString::fromStdString(host) + QLatin1Char(':') + QString::number(port);
}

bool SameDevice(const std::string& a, const std::string& b) {
    const QString left = QString::fromStdString(a);
    const QString right = QString::fromStdString(b);
    if (left == right)
        return true;
    const QString leftTarget = QFileInfo(left).canonicalFilePath();
    return !leftTarget.isEmpty() && leftTarget == QFileInfo(right).canonicalFilePath();
}

// The chosen radio's device is the one the program's running rigctld has open.
bool HeldByRunningRigctld(const RigLinkSettings& chosen, const RigLinkSettings& running) {
    return running.Model != 0 && !chosen.Device.empty() && SameDevice(chosen.Device, running.Device);
}

// rigctl talking to a rigctld, which may serve other clients at the same time.
QStringList ThroughRigctld(const QString& address) {
    return {QStringLiteral("--model=%1").arg(HamlibNetworkModel), QStringLiteral("--rig-file=") + address,
            QStringLiteral("get_freq")};
}

} // namespace

RadioCheck::RadioCheck(QObject* parent) : QObject(parent) {
    process_.setStandardInputFile(QProcess::nullDevice());
    connect(&reads_, &RigReadsProbe::Finished, this,
            [this](const QString& reads) { Report(frequencyText_ + QLatin1Char('\n') + reads); });
    connect(&flrig_, &FlrigLink::Failed, this,
            [this](const QString& reason) { Report(QStringLiteral("The test failed: ") + reason); });
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] {
        process_.disconnect(this);
        process_.kill();
        process_.waitForFinished(1000);
        reads_.Stop();
        Report(QStringLiteral("The test failed: no answer within %1 s").arg(LimitMs / 1000));
    });
}

RadioCheck::~RadioCheck() {
    process_.disconnect(this);
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(1000);
    }
}

std::optional<RadioCheck::RigctldAddress> RadioCheck::DaemonAsked(const RigLinkSettings& chosen,
                                                                  const RigLinkSettings& running) {
    if (chosen.Model == 0)
        return RigctldAddress{chosen.Host, chosen.Port};
    if (HeldByRunningRigctld(chosen, running) && chosen.Model == running.Model && chosen.Baud == running.Baud)
        return RigctldAddress{OwnRigctldHost, running.Port};
    return std::nullopt;
}

QStringList RadioCheck::Arguments(const RigLinkSettings& chosen, const RigLinkSettings& running,
                                  const QString& powerQuery) {
    if (const std::optional<RigctldAddress> daemon = DaemonAsked(chosen, running))
        return ThroughRigctld(Address(daemon->host, daemon->port));
    if (HeldByRunningRigctld(chosen, running))
        return {};
    QStringList arguments = HamlibRadioArguments(chosen);
    arguments << QStringLiteral("get_freq");
    // rigctl's raw command waits for the answer up to its ';'.
    if (!powerQuery.isEmpty())
        arguments << QStringLiteral("W") << powerQuery << QStringLiteral(";");
    return arguments;
}

void RadioCheck::Start(const RigLinkSettings& chosen, const RigLinkSettings& running,
                       const std::optional<RadioPower>& power) {
    process_.disconnect(this);
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(1000);
    }
    flrig_.Reset();
    reads_.Stop();
    if (chosen.Server == "flrig") {
        StartFlrig(chosen);
        return;
    }
    const bool readsPower = power && power->mode == PowerMode::RawCat && chosen.Model != 0 &&
                            !HeldByRunningRigctld(chosen, running);
    powerHeader_ = readsPower ? QString::fromStdString(power->header) : QString();
    const QStringList arguments =
        Arguments(chosen, running, readsPower ? powerHeader_ + QLatin1Char(';') : QString());
    daemon_ = DaemonAsked(chosen, running);
    power_ = power;
    if (arguments.isEmpty()) {
        Report(QStringLiteral("The test cannot open %1: the running rigctld holds it with other settings; "
                              "Ok applies these and reconnects")
                   .arg(QString::fromStdString(chosen.Device)));
        return;
    }
    if (chosen.Model != 0) {
        if (const QString problem = SerialDeviceProblem(QString::fromStdString(chosen.Device));
            !problem.isEmpty()) {
            Report(problem);
            return;
        }
    }
    const QString program = RigctlProgram(chosen.Rigctld);
    if (program.isEmpty()) {
        Report(QStringLiteral("rigctl is not installed; it comes with the package libhamlib-utils"));
        return;
    }
    connect(&process_, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { OnFinished(exitCode, status); });
    process_.start(program, arguments);
    limit_.start(LimitMs);
}

void RadioCheck::StartFlrig(const RigLinkSettings& chosen) {
    flrig_.SetAddress(chosen.Host, chosen.Port);
    flrig_.Call("rig.get_vfo", {}, [this](const XmlRpcValue& answer) {
        try {
            const std::int32_t hz = ReadFrequency("rig.get_vfo", answer);
            flrig_.Call("rig.get_power", {}, [this, hz](const XmlRpcValue& power) {
                try {
                    Report(QStringLiteral("Frequency: %1 Hz, power: %2 W")
                               .arg(hz)
                               .arg(ReadWatts("rig.get_power", power)));
                } catch (const XmlRpcError& error) {
                    Report(QStringLiteral("The test failed: ") + QString::fromStdString(error.what()));
                }
            });
        } catch (const XmlRpcError& error) {
            Report(QStringLiteral("The test failed: ") + QString::fromStdString(error.what()));
        }
    });
}

void RadioCheck::OnFinished(int exitCode, QProcess::ExitStatus status) {
    const QStringList lines = QString::fromLocal8Bit(process_.readAllStandardOutput()).trimmed().split('\n');
    const QString said = lines.first().trimmed();
    const QString complaint = QString::fromLocal8Bit(process_.readAllStandardError())
                                  .trimmed()
                                  .split(QLatin1Char('\n'))
                                  .last()
                                  .trimmed();
    bool isNumber = false;
    const qlonglong hz = said.toLongLong(&isNumber);
    if (status == QProcess::NormalExit && exitCode == 0 && isNumber && hz > 0) {
        frequencyText_ = QStringLiteral("Frequency: %1 Hz").arg(hz) +
                         (powerHeader_.isEmpty() ? QString() : PowerText(lines.value(1).trimmed()));
        if (!daemon_) {
            Report(frequencyText_);
            return;
        }
        // The reads the panel will make, asked of the same daemon; the limit still runs.
        reads_.Start(QString::fromStdString(daemon_->host), static_cast<quint16>(daemon_->port), power_);
        return;
    }
    Report(
        QStringLiteral("The test failed: ") +
        (complaint.isEmpty() ? QStringLiteral("rigctl ended with exit code %1").arg(exitCode) : complaint));
}

QString RadioCheck::PowerText(const QString& answer) const {
    QString watts = answer;
    if (watts.startsWith(powerHeader_) && watts.endsWith(QLatin1Char(';')))
        watts = watts.mid(powerHeader_.size(), watts.size() - powerHeader_.size() - 1);
    bool isNumber = false;
    const int value = watts.toInt(&isNumber);
    if (!isNumber || value < 0)
        return QStringLiteral("; the power read %1 answered \"%2\"").arg(powerHeader_ + ';', answer);
    return QStringLiteral(", power: %1 W").arg(value);
}

void RadioCheck::Report(const QString& result) {
    limit_.stop();
    emit Finished(result);
}

} // namespace tarvex
