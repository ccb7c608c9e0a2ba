#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>

namespace tarvex {

// Which instance of the program this is: the default one, or one that `--rig-name NAME` starts for a radio
// of its own, with its own settings file and so its own position and rigctld port.
struct Instance {
    QString rigName; // empty for the default instance
    std::filesystem::path settingsFile;
};

// The instance that the command line asks for (`arguments` as QCoreApplication gives them, Qt's own options
// already taken out), for the program at `executable`. A named instance's file gets its own rigctld port
// (SettingsStore::ClaimRigctldPort). Raises std::runtime_error saying what is wrong with the command line
// before any settings file is touched, and SettingsWriteError when the port cannot be written.
Instance StartInstance(const QStringList& arguments, const std::filesystem::path& executable);

} // namespace tarvex
