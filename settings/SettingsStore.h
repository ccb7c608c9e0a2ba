#pragma once

#include "settings/IniFile.h"
#include "settings/IntegerText.h"
#include "settings/RigSettings.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvex {

// Where the rigctld ports of named instances begin: after the default instance's.
inline constexpr std::int32_t FirstNamedRigctldPort = RigctldDefaultPort + 1;

// Raised when the settings file cannot be written: "Unable to write to <file>".
class SettingsWriteError : public std::runtime_error {
public:
    explicit SettingsWriteError(const std::filesystem::path& file);
};

// The settings file: sections "PowerCMD", "Split", "PowerButtons", "Position" (the 15 keys, in this order)
// and "RigLink". Read once at start-up, written once at shutdown. Keys and sections match case-insensitively,
// as with the Windows profile functions; comments and keys of its own are kept when it is rewritten.
//
// Value forms: texts as they are (read back up to 2047 characters; a line break ends a written text, since
// a value cannot span lines); integers written in decimal and read by TryStrToInt, with "0x"/"0X" before
// more characters meaning hexadecimal, anything invalid giving the default; booleans written "1"/"0" and
// read as integers, non-zero meaning true. A missing or unreadable file gives the defaults.
class SettingsStore {
public:
    explicit SettingsStore(std::filesystem::path file);

    const std::filesystem::path& File() const { return file_; }

    // Reads every key into the records, "RigLink" first, then the 15 keys in order. The power buttons go by
    // pairs: PButton<n> and PButton<n+1> are read and PButton<n> takes the text of PButton<n+1> when its
    // number is greater. A button text that is not a whole number raises ConversionError at its pair; loading
    // stops there, with what was read so far stored and the later buttons and `placement` left untouched.
    void LoadSettings(RigSettings& settings, WindowPlacement& placement, RigLinkSettings& rigLink);

    // Writes every key from the records: a temporary file beside the file, renamed over it, so that a failed
    // save leaves the old file whole. Raises SettingsWriteError. After a failed load, a key the load did not
    // reach keeps the file's value unless its value has been changed since.
    void SaveSettings(const RigSettings& settings, const WindowPlacement& placement,
                      const RigLinkSettings& rigLink) const;

    // For a named instance's file: when it names the rigctld server (by default too) and no port, gives it
    // the lowest port from FirstNamedRigctldPort up that no other settings file beside it names, so that its
    // rigctld, its own or the operator's, is never the default instance's. The port is written at once, so
    // that an instance started meanwhile finds it taken. Returns the port written, nothing when the file
    // keeps what it has (an unreadable file is left to LoadSettings and SaveSettings). Raises
    // SettingsWriteError.
    std::optional<std::int32_t> ClaimRigctldPort() const;

private:
    std::filesystem::path file_;
    // The keys a failed load did not reach, with the values the records held for them then.
    std::vector<IniEntry> unreadAtLoad_;
};

} // namespace tarvex
