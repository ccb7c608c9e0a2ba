#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

inline constexpr const char* SettingsFileName = "RuzUzivezi.ini";

// What the location rule asks of the system; the defaults ask the real one.
struct SettingsEnvironment {
    // The value of an environment variable, nothing when it is unset.
    std::function<std::optional<std::string>(const char* name)> variable = DefaultVariable;

    static std::optional<std::string> DefaultVariable(const char* name);
};

// Where the settings file of the program at `executable` lives. On Windows: beside the executable. Elsewhere:
// beside the executable only when the file is already there (a portable copy), so that an installed copy
// never writes into the program's directory, even when it can; else $XDG_CONFIG_HOME/tarvex/ (an absolute
// XDG_CONFIG_HOME only), else $HOME/.config/tarvex/, and beside the executable again when neither variable
// helps. The directory need not exist yet; saving creates it.
std::filesystem::path SettingsFilePath(const std::filesystem::path& executable,
                                       const SettingsEnvironment& environment = {});

// The settings file of the instance named `rigName` (UTF-8, a name RigNameProblem accepts): beside the
// default instance's `defaultFile`, "RuzUzivezi-<rigName>.ini".
std::filesystem::path NamedSettingsFilePath(const std::filesystem::path& defaultFile,
                                            std::string_view rigName);

// Whether `file` is named as the settings file of the default instance or of a named one.
bool IsSettingsFileName(const std::filesystem::path& file);

} // namespace tarvex
