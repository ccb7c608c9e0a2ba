#include "settings/SettingsLocation.h"

#include <cstdlib>
#include <system_error>

namespace tarvex {

namespace fs = std::filesystem;

namespace {

// What comes before a named instance's name: "RuzUzivezi-".
std::u8string NamedPrefix() {
    const std::u8string stem = fs::path(SettingsFileName).stem().u8string();
    return stem + u8"-";
}

} // namespace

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

fs::path NamedSettingsFilePath(const fs::path& defaultFile, std::string_view rigName) {
    // Built from UTF-8 units, so that Windows spells every letter of the name in the file's wide name.
    const std::u8string name(rigName.begin(), rigName.end());
    return defaultFile.parent_path() /
           (NamedPrefix() + name + fs::path(SettingsFileName).extension().u8string());
}

bool IsSettingsFileName(const fs::path& file) {
    const std::u8string name = file.filename().u8string();
    const std::u8string extension = fs::path(SettingsFileName).extension().u8string();
    return name == fs::path(SettingsFileName).u8string() ||
           (name.size() > NamedPrefix().size() + extension.size() && name.starts_with(NamedPrefix()) &&
            name.ends_with(extension));
}

} // namespace tarvex
