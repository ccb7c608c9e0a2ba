#include "settings/SettingsLocation.h"

#include <cstdlib>
#include <system_error>

namespace tarvex {

namespace fs = std::filesystem;

std::optional<std::string> SettingsEnvironment::DefaultVariable(const char* name) {
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

fs::path SettingsFilePath(const fs::path& executable,
                          [[maybe_unused]] const SettingsEnvironment& environment) {
    const fs::path besideExecutable = executable.parent_path() / SettingsFileName;
#ifdef _WIN32
    return besideExecutable;
#else
    std::error_code error;
    if (fs::exists(besideExecutable, error))
        return besideExecutable;
    // Relative XDG_CONFIG_HOME values are to be ignored.
    if (const auto configHome = environment.variable("XDG_CONFIG_HOME");
        configHome && fs::path(*configHome).is_absolute())
        return fs::path(*configHome) / "tarvex" / SettingsFileName;
    if (const auto home = environment.variable("HOME"); home && !home->empty())
        return fs::path(*home) / ".config" / "tarvex" / SettingsFileName;
    return besideExecutable;
#endif
}

} // namespace tarvex
