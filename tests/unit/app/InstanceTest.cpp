#include "app/Instance.h"

#include "settings/SettingsStore.h"
#include "tests/support/Files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>

namespace tarvex {
namespace {

namespace fs = std::filesystem;

// A portable copy of the program: its default settings file beside it, where every platform looks first.
class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override { test::WriteFile(directory / "RuzUzivezi.ini", DefaultFile); }

    Instance Start(QStringList arguments) const {
        arguments.prepend("tarvex");
        return StartInstance(arguments, directory / "tarvex");
    }

    std::set<fs::path> Files() const {
        std::set<fs::path> files;
        for (const auto& entry : fs::directory_iterator(directory))
            files.insert(entry.path().filename());
        return files;
    }

    static constexpr const char* DefaultFile = "[RigLink]\nModel=1035\n";
    test::TemporaryFolder folder{"tarvex-instance-"};
    const fs::path directory = folder.Path();
};

TEST_F(InstanceTest, TheCommandLineNamesTheInstanceAndItsFile) {
    struct Case {
        QStringList arguments;
        QString rigName;
        fs::path file;
    };
    const Case cases[] = {
        {{}, "", "RuzUzivezi.ini"},
        {{"--rig-name", "IC-7300"}, "IC-7300", "RuzUzivezi-IC-7300.ini"},
        {{"--rig-name=FT-991 shack"}, "FT-991 shack", "RuzUzivezi-FT-991 shack.ini"},
        {{"--rig-name", "first", "--rig-name", "second"}, "second", "RuzUzivezi-second.ini"},
        {{"--rig-name", "--looks-like-an-option"},
         "--looks-like-an-option",
         "RuzUzivezi---looks-like-an-option.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Instance instance = Start(c.arguments);
        EXPECT_EQ(instance.rigName, c.rigName);
        EXPECT_EQ(instance.settingsFile, directory / c.file);
    }
    // The default instance's file is its own, untouched.
    EXPECT_EQ(test::ReadFile(directory / "RuzUzivezi.ini"), DefaultFile);
}

// Instances whose files name rigctld (as on Linux by default) take one port each.
TEST_F(InstanceTest, ANamedInstanceStartsWithARigctldPortOfItsOwn) {
    for (const char* file : {"RuzUzivezi-A.ini", "RuzUzivezi-B.ini"})
        test::WriteFile(directory / file, "[RigLink]\nServer=rigctld\n");
    const Instance first = Start({"--rig-name", "A"});
    const Instance second = Start({"--rig-name", "B"});
    RigSettings settings;
    WindowPlacement placement;
    RigLinkSettings firstLink;
    RigLinkSettings secondLink;
    SettingsStore(first.settingsFile).LoadSettings(settings, placement, firstLink);
    SettingsStore(second.settingsFile).LoadSettings(settings, placement, secondLink);
    EXPECT_EQ(firstLink.Port, 4533);
    EXPECT_EQ(secondLink.Port, 4534);
}

TEST_F(InstanceTest, AFaultyCommandLineIsToldBeforeAnyFileIsTouched) {
    struct Case {
        QStringList arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--rig-name"}, "Missing value after '--rig-name'."},
        {{"--rig-name", ""}, "The rig name is empty: --rig-name needs a name, such as --rig-name IC-7300"},
        {{"--rig-name", "../RuzUzivezi"},
         "The rig name holds \"/\", which a file name cannot hold (nor any of < > : \" / \\ | ? *)"},
        {{"--rig-name", "a\\b"},
         "The rig name holds \"\\\", which a file name cannot hold (nor any of < > : \" / \\ | ? *)"},
        {{"--rig-name", ".."}, "The rig name may not begin or end with a space or a dot"},
        {{"--rig-name", "bell\a"}, "The rig name holds a control character, which a file name cannot hold"},
        {{"--rig-name", QString(65, 'n')}, "The rig name is 65 characters long; it may have at most 64"},
        {{"--bogus"}, "Unknown option 'bogus'."},
        {{"radio.ini"}, "Unexpected argument \"radio.ini\"; the only option is --rig-name NAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        try {
            Start(c.arguments);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_EQ(Files(), std::set<fs::path>{"RuzUzivezi.ini"});
        EXPECT_EQ(test::ReadFile(directory / "RuzUzivezi.ini"), DefaultFile);
    }
}

} // namespace
} // namespace tarvex
