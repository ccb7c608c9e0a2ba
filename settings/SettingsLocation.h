#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tarvex {

inline constexpr const char* SettingsFileName = "RuzUzivezi.ini";

// What the location rule asks of the system; the defaults ask the real one.
struct SettingsEnvironment {
    // The value of an environment variable, nothing when it is unset.
    std::function<std::optional<std::string>(const char* name)> variable = DefaultVariable;
    // Whether files can be created in this directory.
    std::function<bool(const std::filesystem::path& directory)> isWritableDirectory =
        DefaultIsWritableDirectory;

    static std::optional<std::string> DefaultVariable(const char* name);
    static bool DefaultIsWritableDirectory(const std::filesystem::path& directory);
};

// Where the settings file of the program at `executable` lives. On Windows: beside the executable. Elsewhere:
// beside the executable when its directory is writable or already holds the file (a portable copy), else
// $XDG_CONFIG_HOME/tarvex/ (an absolute XDG_CONFIG_HOME only), else $HOME/.config/tarvex/, and beside the
// executable again when neither variable helps. The directory need not exist yet; saving creates it.
std::filesystem::path SettingsFilePath(const std::filesystem::path& executable,
                                       const SettingsEnvironment& environment = {});

} // namespace tarvex
