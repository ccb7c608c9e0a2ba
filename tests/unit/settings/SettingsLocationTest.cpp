#include "settings/SettingsLocation.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace tarvex {
namespace {

namespace fs = std::filesystem;

class SettingsLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        programDirectory =
            fs::temp_directory_path() / ("tarvex-location-" + std::to_string(std::random_device{}()));
        fs::create_directories(programDirectory);
        executable = programDirectory / "tarvex";
    }
    void TearDown() override { fs::remove_all(programDirectory); }

    // An environment with these variables.
    static SettingsEnvironment Environment(std::map<std::string, std::string> variables) {
        SettingsEnvironment environment;
        environment.variable = [variables](const char* name) -> std::optional<std::string> {
            if (const auto it = variables.find(name); it != variables.end())
                return it->second;
            return std::nullopt;
        };
        return environment;
    }

    fs::path programDirectory;
    fs::path executable;
};

#ifdef _WIN32

TEST_F(SettingsLocationTest, WindowsAlwaysUsesTheProgramDirectory) {
    EXPECT_EQ(SettingsFilePath(executable, Environment({{"XDG_CONFIG_HOME", "C:\\config"}})),
              programDirectory / "RuzUzivezi.ini");
}

#else

// An installed copy: the program's directory has no settings file, and stays without one even when the
// program may write there (run by root, say).
TEST_F(SettingsLocationTest, InstalledCopyKeepsItsSettingsInTheUsersConfigFolder) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
        fs::path expected;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME",
         {{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/op"}},
         "/cfg/tarvex/RuzUzivezi.ini"},
        {"relative XDG_CONFIG_HOME ignored",
         {{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/op"}},
         "/home/op/.config/tarvex/RuzUzivezi.ini"},
        {"empty XDG_CONFIG_HOME ignored",
         {{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/op"}},
         "/home/op/.config/tarvex/RuzUzivezi.ini"},
        {"HOME only", {{"HOME", "/home/op"}}, "/home/op/.config/tarvex/RuzUzivezi.ini"},
        {"neither", {{"HOME", ""}}, programDirectory / "RuzUzivezi.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettingsFilePath(executable, Environment(c.variables)), c.expected);
    }
}

TEST_F(SettingsLocationTest, PortableCopyUsesTheFileBesideTheProgram) {
    std::ofstream(programDirectory / "RuzUzivezi.ini") << "[Position]\n";
    EXPECT_EQ(SettingsFilePath(executable, Environment({{"XDG_CONFIG_HOME", "/cfg"}})),
              programDirectory / "RuzUzivezi.ini");
    // The real environment too: its HOME or XDG_CONFIG_HOME never wins over a portable copy's file.
    EXPECT_EQ(SettingsFilePath(executable), programDirectory / "RuzUzivezi.ini");
}

#endif

} // namespace
} // namespace tarvex
