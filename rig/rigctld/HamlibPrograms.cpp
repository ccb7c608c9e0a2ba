#include "rig/rigctld/HamlibPrograms.h"

#include "rig/RigLinkSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvex {

namespace {

bool Runnable(const QFileInfo& file) {
    return file.isFile() && file.isExecutable();
}

} // namespace

QStringList HamlibRadioArguments(const RigLinkSettings& settings) {
    QStringList arguments{QStringLiteral("--model=%1").arg(settings.Model)};
    if (!settings.Device.empty())
        arguments << QStringLiteral("--rig-file=") + QString::fromStdString(settings.Device);
    if (settings.Baud > 0)
        arguments << QStringLiteral("--serial-speed=%1").arg(settings.Baud);
    return arguments;
}

QString RigctldProgram(const std::string& chosen) {
    if (chosen.empty())
        return QStandardPaths::findExecutable(QStringLiteral("rigctld"));
    const QFileInfo program(QString::fromStdString(chosen));
    return Runnable(program) ? program.absoluteFilePath() : QString();
}

QString RigctlProgram(const std::string& chosenRigctld) {
    if (!chosenRigctld.empty()) {
        const QFileInfo beside(QFileInfo(QString::fromStdString(chosenRigctld)).dir(),
                               QStringLiteral("rigctl"));
        if (Runnable(beside))
            return beside.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("rigctl"));
}

QString RigctldMissingProblem(const std::string& chosen) {
    if (chosen.empty())
        return QStringLiteral("rigctld is not installed; it comes with the package libhamlib-utils");
    return QStringLiteral("The rigctld program %1 is not there or cannot be run; choose another in the rig "
                          "settings, or leave it empty for the one installed")
        .arg(QString::fromStdString(chosen));
}

} // namespace tarvex
