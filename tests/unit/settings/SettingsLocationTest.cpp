#include "settings/SettingsLocation.h"

#include "tests/support/Files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace tarvex {
namespace {

namespace fs = std::filesystem;

class SettingsLocationTest : public ::testing::Test {
protected:
    void SetUp() override { executable = programDirectory / "tarvex"; }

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

    test::TemporaryFolder folder{"tarvex-location-"};
    const fs::path programDirectory = folder.Path();
    fs::path executable;
};

// A named instance's file sits beside the default one, wherever that is, and spells the name's letters as
// they are (on Windows in the file's wide name).
TEST_F(SettingsLocationTest, ANamedInstancesFileSitsBesideTheDefaultOne) {
    const std::string severalScripts = "Jiří 山田";
    struct Case {
        const char* name;
        fs::path defaultFile;
        std::string rigName;
        fs::path expected;
    };
    const Case cases[] = {
        {"config folder", "/cfg/tarvex/RuzUzivezi.ini", "IC-7300", "/cfg/tarvex/RuzUzivezi-IC-7300.ini"},
        {"portable copy", programDirectory / "RuzUzivezi.ini", "FT-991 shack",
         programDirectory / "RuzUzivezi-FT-991 shack.ini"},
        {"several scripts", "/cfg/tarvex/RuzUzivezi.ini", severalScripts,
         fs::path(u8"/cfg/tarvex/RuzUzivezi-Ji\u0159\u00ed \u5c71\u7530.ini")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = NamedSettingsFilePath(c.defaultFile, c.rigName);
        EXPECT_EQ(file, c.expected);
        EXPECT_TRUE(IsSettingsFileName(file));
    }
    // The file is really there under that name.
    const fs::path written = NamedSettingsFilePath(programDirectory / SettingsFileName, severalScripts);
    std::ofstream(written) << "[Position]\n";
    EXPECT_TRUE(fs::exists(programDirectory / fs::path(u8"RuzUzivezi-Ji\u0159\u00ed \u5c71\u7530.ini")));
}

TEST_F(SettingsLocationTest, SettingsFileNamesAreTheDefaultOneAndTheNamedOnes) {
    const std::pair<const char*, bool> names[] = {
        {"RuzUzivezi.ini", true},        {"RuzUzivezi-IC-7300.ini", true}, {"RuzUzivezi-.ini", false},
        {"RuzUzivezi-x.ini.tmp", false}, {"RuzUzivezi.ini.tmp", false},    {"Other.ini", false},
        {"RuzUzivezi-x.txt", false},     {"RuzUzivezix.ini", false},
    };
    for (const auto& [name, expected] : names)
        EXPECT_EQ(IsSettingsFileName(programDirectory / name), expected) << name;
}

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
