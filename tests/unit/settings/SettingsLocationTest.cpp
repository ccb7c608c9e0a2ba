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

    // An environment with these variables and a program directory that is or is not writable.
    static SettingsEnvironment Environment(bool writable, std::map<std::string, std::string> variables) {
        SettingsEnvironment environment;
        environment.variable = [variables](const char* name) -> std::optional<std::string> {
            if (const auto it = variables.find(name); it != variables.end())
                return it->second;
            return std::nullopt;
        };
        environment.isWritableDirectory = [writable](const fs::path&) { return writable; };
        return environment;
    }

    fs::path programDirectory;
    fs::path executable;
};

TEST_F(SettingsLocationTest, WritableProgramDirectoryHoldsTheFile) {
    EXPECT_EQ(SettingsFilePath(executable), programDirectory / "RuzUzivezi.ini");
}

#ifdef _WIN32

TEST_F(SettingsLocationTest, WindowsAlwaysUsesTheProgramDirectory) {
    EXPECT_EQ(SettingsFilePath(executable, Environment(false, {{"XDG_CONFIG_HOME", "C:\\config"}})),
              programDirectory / "RuzUzivezi.ini");
}

#else

TEST_F(SettingsLocationTest, ReadOnlyProgramDirectory) {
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
        EXPECT_EQ(SettingsFilePath(executable, Environment(false, c.variables)), c.expected);
    }
}

TEST_F(SettingsLocationTest, PortableCopyBesideAReadOnlyProgram) {
    std::ofstream(programDirectory / "RuzUzivezi.ini") << "[Position]\n";
    EXPECT_EQ(SettingsFilePath(executable, Environment(false, {{"XDG_CONFIG_HOME", "/cfg"}})),
              programDirectory / "RuzUzivezi.ini");
}

#endif

} // namespace
} // namespace tarvex
