#include "settings/SettingsStore.h"

#include "tests/support/Files.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvex {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { file = directory / "RuzUzivezi.ini"; }

    void WriteFile(const std::string& text) const { test::WriteFile(file, text); }
    std::string ReadFile() const { return test::ReadFile(file); }

    // The file's text with Windows line ends made plain.
    std::string ReadText() const {
        std::string text = ReadFile();
        std::erase(text, '\r');
        return text;
    }

    // Loads into records that hold other values than the defaults, so that every read shows.
    void Load() {
        settings = {"old", "old", "old", -1, false, {}, PowerMode::Server};
        for (int button = 1; button <= PowerButtonValues::Count; ++button)
            settings.PButton[button] = "untouched";
        placement = designPlacement;
        rigLink = {"old", "old", -1, -1, -1, "old", -1, "old"};
        SettingsStore(file).LoadSettings(settings, placement, rigLink);
    }

    // The loaded value of a key, in the file's form.
    std::string Loaded(const std::string& key) const {
        if (key == "SetHeader")
            return settings.SetHeader;
        if (key == "Terminator")
            return settings.Terminator;
        if (key == "StrLen")
            return std::to_string(settings.StrLen);
        if (key == "Inverted")
            return settings.Inverted ? "1" : "0";
        if (key == "Left")
            return std::to_string(placement.Left);
        if (key == "OnTop")
            return placement.OnTop ? "1" : "0";
        if (key == "Port")
            return std::to_string(rigLink.Port);
        ADD_FAILURE() << "no such key in this test: " << key;
        return {};
    }

    const WindowPlacement designPlacement{958, 220, false};
    test::TemporaryFolder folder{"tarvex-settings-"};
    const fs::path directory = folder.Path();
    fs::path file;
    RigSettings settings;
    WindowPlacement placement;
    RigLinkSettings rigLink;
};

TEST_F(SettingsStoreTest, NoFileGivesTheDefaults) {
    Load();
    EXPECT_EQ(settings, RigSettings{});
    EXPECT_EQ(placement, WindowPlacement{});
    EXPECT_EQ(rigLink, RigLinkSettings{});
}

// Each network server has its own default port; a file that names no server keeps rigctld's.
TEST_F(SettingsStoreTest, AServerWithoutAPortListensOnItsOwnDefault) {
    for (const auto& [section, port] : {std::pair{"[RigLink]\nServer=flrig\n", 12345},
                                        {"[RigLink]\nServer=flrig\nPort=23456\n", 23456},
                                        {"[RigLink]\nServer=rigctld\n", 4532},
                                        {"[RigLink]\nHost=shack-pi\n", 4532}}) {
        WriteFile(section);
        Load();
        EXPECT_EQ(rigLink.Port, port) << section;
    }
}

TEST_F(SettingsStoreTest, FirstSaveWritesEveryKeyInItsSection) {
    file = directory / "not" / "yet" / "RuzUzivezi.ini";
    SettingsStore(file).SaveSettings(RigSettings{}, WindowPlacement{}, RigLinkSettings{});
    EXPECT_EQ(ReadText(),
              "[PowerCMD]\nSetHeader=EX048\nGetHeader=EX048\nTerminator=;\nStrLen=9\n\n\n"
              "[Split]\nInverted=1\n\n\n"
              "[PowerButtons]\nPButton1=100\nPButton2=100\nPButton3=100\nPButton4=100\nPButton5=100\n"
              "PButton6=100\nPButton7=100\n\n\n"
              "[Position]\nLeft=500\nTop=200\nOnTop=0\n\n\n"
              "[RigLink]\nServer=" +
                  RigLinkSettings{}.Server +
                  "\nHost=127.0.0.1\nPort=4532\nPollMs=140\nModel=0\nDevice=\nBaud=0\n");
}

TEST_F(SettingsStoreTest, SavedValuesLoadBack) {
    RigSettings saved{"PC", "PC0", "\\r", 0, false, {}};
    for (int button = 1; button <= PowerButtonValues::Count; ++button)
        saved.PButton[button] = std::to_string(button * 15);
    const WindowPlacement savedPlacement{-120, 1300, true};
    const RigLinkSettings savedLink{
        "rigctld", "radio.local", 4533, 100, 1035, "/dev/serial/by-id/usb-My Radio-if00", 38400};
    SettingsStore(file).SaveSettings(saved, savedPlacement, savedLink);
    Load();
    EXPECT_EQ(settings, saved);
    EXPECT_EQ(placement, savedPlacement);
    EXPECT_EQ(rigLink, savedLink);
}

TEST_F(SettingsStoreTest, OwnRigctldKeysRoundTripUnchanged) {
    const std::string written =
        "[PowerCMD]\nSetHeader=EX048\nGetHeader=EX048\nTerminator=;\nStrLen=9\n\n\n"
        "[Split]\nInverted=1\n\n\n"
        "[PowerButtons]\nPButton1=5\nPButton2=10\nPButton3=20\nPButton4=40\n"
        "PButton5=60\nPButton6=80\nPButton7=100\n\n\n"
        "[Position]\nLeft=10\nTop=20\nOnTop=0\n\n\n"
        "[RigLink]\nServer=rigctld\nHost=127.0.0.1\nPort=4600\nPollMs=250\n"
        "Model=1035\nDevice=/dev/serial/by-id/usb-Silicon_Labs_CP2105 if00\nBaud=38400\n";
    WriteFile(written);
    Load();
    EXPECT_EQ(rigLink.Model, 1035);
    EXPECT_EQ(rigLink.Device, "/dev/serial/by-id/usb-Silicon_Labs_CP2105 if00");
    EXPECT_EQ(rigLink.Baud, 38400);
    SettingsStore(file).SaveSettings(settings, placement, rigLink);
    EXPECT_EQ(ReadText(), written);
}

TEST_F(SettingsStoreTest, ValueForms) {
    struct Case {
        const char* section;
        std::string line;
        const char* key;
        std::string loaded;
    };
    const Case cases[] = {
        {"PowerCMD", "StrLen=0x0C", "StrLen", "12"},
        {"PowerCMD", "StrLen=0X1f", "StrLen", "31"},
        {"PowerCMD", "StrLen=$1F", "StrLen", "31"},
        {"PowerCMD", "StrLen=  42", "StrLen", "42"},
        {"PowerCMD", "StrLen=-7", "StrLen", "-7"},
        {"PowerCMD", "StrLen=abc", "StrLen", "9"},
        {"PowerCMD", "StrLen=", "StrLen", "9"},
        {"PowerCMD", "StrLen=0x", "StrLen", "9"},
        {"PowerCMD", "StrLen=0x-5", "StrLen", "9"},
        {"PowerCMD", "StrLen=2147483648", "StrLen", "9"},
        {"PowerCMD", "StrLen=0x80000000", "StrLen", "9"},
        {"PowerCMD", "StrLen=12 bytes", "StrLen", "9"},
        {"Split", "Inverted=2", "Inverted", "1"},
        {"Split", "Inverted=0", "Inverted", "0"},
        {"Split", "Inverted=yes", "Inverted", "1"},
        {"Position", "OnTop=yes", "OnTop", "0"},
        {"Position", "OnTop=-1", "OnTop", "1"},
        {"Position", "Left=0x1F4", "Left", "500"},
        {"Position", "Left=-40", "Left", "-40"},
        {"RigLink", "Port=$11C4", "Port", "4548"},
        {"PowerCMD", "SetHeader=EX 048", "SetHeader", "EX 048"},
        {"PowerCMD", "Terminator=;", "Terminator", ";"},
        {"PowerCMD", "SetHeader=", "SetHeader", ""},
        // Names match whatever their case, as with the Windows profile functions.
        {"powercmd", "SETHEADER=FA", "SetHeader", "FA"},
        {"PowerCMD", "SetHeader=" + std::string(3000, 'A'), "SetHeader", std::string(2047, 'A')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteFile("[" + std::string(c.section) + "]\n" + c.line + "\n");
        Load();
        EXPECT_EQ(Loaded(c.key), c.loaded);
    }
}

std::string ButtonsFile(const std::vector<std::string>& buttons) {
    std::string text = "[PowerButtons]\n";
    for (std::size_t i = 0; i < buttons.size(); ++i)
        text += "PButton" + std::to_string(i + 1) + "=" + buttons[i] + "\n";
    return text;
}

// Each button is compared with the next one as stored in the file, not with its corrected value.
TEST_F(SettingsStoreTest, PowerButtonsLoadPairwise) {
    struct Case {
        std::vector<std::string> file;
        std::vector<std::string> loaded;
    };
    const Case cases[] = {
        {{"50", "10", "5", "100", "100", "100", "100"}, {"10", "5", "5", "100", "100", "100", "100"}},
        {{"30", "20", "10", "40", "50", "60", "70"}, {"20", "10", "10", "40", "50", "60", "70"}},
        {{"5", "10", "20", "40", "60", "80", "100"}, {"5", "10", "20", "40", "60", "80", "100"}},
        {{"$10", "5", "007", "7", "100", "100", "90"}, {"5", "5", "007", "7", "100", "90", "90"}},
        {{"5", "10"}, {"5", "10", "100", "100", "100", "100", "100"}},
        {{"150"}, {"100", "100", "100", "100", "100", "100", "100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.front());
        WriteFile(ButtonsFile(c.file));
        Load();
        for (int button = 1; button <= PowerButtonValues::Count; ++button)
            EXPECT_EQ(settings.PButton[button], c.loaded[static_cast<std::size_t>(button - 1)]) << button;
    }
}

// Loading stops at the pair holding the first text that is not a whole number.
TEST_F(SettingsStoreTest, InvalidPowerButtonStopsTheLoad) {
    struct Case {
        int invalidButton;
        std::string text;
    };
    const Case cases[] = {{1, "5W"}, {3, ""}, {3, "abc"}, {7, "1.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invalidButton);
        std::vector<std::string> buttons{"10", "20", "30", "40", "50", "60", "70"};
        buttons[static_cast<std::size_t>(c.invalidButton - 1)] = c.text;
        WriteFile("[PowerCMD]\nSetHeader=PC\n[RigLink]\nPort=4600\n" + ButtonsFile(buttons) +
                  "[Position]\nLeft=10\nTop=20\nOnTop=1\n");
        try {
            Load();
            FAIL() << "no error raised";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.what(), "'" + c.text + "' is not a valid integer value");
        }
        EXPECT_EQ(settings.SetHeader, "PC");
        EXPECT_EQ(rigLink.Port, 4600);
        // A pair reads both of its buttons before comparing them.
        const int lastRead = std::max(c.invalidButton, 2);
        for (int button = 1; button <= PowerButtonValues::Count; ++button) {
            const std::string expected =
                button <= lastRead ? buttons[static_cast<std::size_t>(button - 1)] : "untouched";
            EXPECT_EQ(settings.PButton[button], expected) << button;
        }
        EXPECT_EQ(placement, designPlacement);
    }
}

TEST_F(SettingsStoreTest, SaveAfterFailedLoadKeepsTheValuesItDidNotRead) {
    WriteFile(ButtonsFile({"10", "20", "abc", "40", "50", "60", "70"}) +
              "[Position]\nLeft=10\nTop=20\nOnTop=1\n");
    SettingsStore store(file);
    RigSettings loaded;
    WindowPlacement windowPlacement = designPlacement;
    RigLinkSettings link;
    EXPECT_THROW(store.LoadSettings(loaded, windowPlacement, link), ConversionError);

    // The operator fixes button 3, changes button 5 and leaves the rest alone.
    loaded.PButton[3] = "30";
    loaded.PButton[5] = "55";
    store.SaveSettings(loaded, windowPlacement, link);
    Load();
    const char* expected[] = {"10", "20", "30", "40", "55", "60", "70"};
    for (int button = 1; button <= PowerButtonValues::Count; ++button)
        EXPECT_EQ(settings.PButton[button], expected[button - 1]) << button;
    EXPECT_EQ(placement, (WindowPlacement{10, 20, true}));
}

TEST_F(SettingsStoreTest, SaveAfterFailedLoadWritesAMovedWindow) {
    WriteFile(ButtonsFile({"x"}) + "[Position]\nLeft=10\nTop=20\nOnTop=1\n");
    SettingsStore store(file);
    RigSettings loaded;
    WindowPlacement windowPlacement = designPlacement;
    RigLinkSettings link;
    EXPECT_THROW(store.LoadSettings(loaded, windowPlacement, link), ConversionError);

    loaded.PButton[1] = "5";
    windowPlacement.Left = 300;
    store.SaveSettings(loaded, windowPlacement, link);
    Load();
    EXPECT_EQ(placement, (WindowPlacement{300, 20, true}));
}

TEST_F(SettingsStoreTest, SaveKeepsCommentsAndForeignKeys) {
    WriteFile("; tuned for the FT-991\n[powercmd]\nsetheader=PC\nMyNote=keep me\n[Logger]\nCall=OK1ABC\n");
    Load();
    settings.SetHeader = "EX137";
    SettingsStore(file).SaveSettings(settings, placement, rigLink);
    const std::string text = ReadText();
    EXPECT_NE(text.find("; tuned for the FT-991"), std::string::npos);
    EXPECT_NE(text.find("setheader=EX137"), std::string::npos) << "the key keeps its spelling";
    EXPECT_EQ(text.find("SetHeader"), std::string::npos) << "no second copy of the key";
    EXPECT_NE(text.find("MyNote=keep me"), std::string::npos);
    EXPECT_NE(text.find("[Logger]\nCall=OK1ABC"), std::string::npos);
}

// A line break would end the value and turn the rest into keys of their own.
TEST_F(SettingsStoreTest, SavedTextEndsAtALineBreak) {
    RigSettings saved;
    saved.SetHeader = "EX048\n[RigLink]\nHost=192.0.2.1";
    SettingsStore(file).SaveSettings(saved, WindowPlacement{}, RigLinkSettings{});
    Load();
    EXPECT_EQ(settings.SetHeader, "EX048");
    EXPECT_EQ(rigLink.Host, RigLinkSettings{}.Host);
}

// Each construct makes the save fail even for root, where permission bits do not.
TEST_F(SettingsStoreTest, FailedSaveLeavesTheOldFileWhole) {
    struct Case {
        const char* name;
        void (*block)(const fs::path& file);
    };
    const Case cases[] = {
        {"temporary file blocked by a directory",
         [](const fs::path& target) {
             fs::create_directories(fs::path(target.string() + ".tmp") / "inside");
         }},
        {"directory in the file's place",
         [](const fs::path& target) {
             fs::remove(target);
             fs::create_directories(target / "inside");
         }},
    };
    const std::string old = "[PowerCMD]\nSetHeader=PC\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(directory);
        fs::create_directories(directory);
        WriteFile(old);
        c.block(file);
        try {
            SettingsStore(file).SaveSettings(RigSettings{}, WindowPlacement{}, RigLinkSettings{});
            ADD_FAILURE() << "no error raised";
        } catch (const SettingsWriteError& error) {
            EXPECT_EQ(error.what(), "Unable to write to " + Utf8(file));
        }
        if (fs::is_regular_file(file))
            EXPECT_EQ(ReadFile(), old);
        else
            EXPECT_TRUE(fs::exists(file / "inside"));
    }
}

TEST_F(SettingsStoreTest, TheFollowedRigIsOneUnlessTwoIsChosen) {
    const struct {
        const char* file;
        std::int32_t loaded;
    } loads[] = {{"", 1}, {"Rig=2\n", 2}, {"Rig=1\n", 1}, {"Rig=3\n", 1}, {"Rig=two\n", 1}};
    for (const auto& load : loads) {
        SCOPED_TRACE(load.file);
        WriteFile(std::string("[RigLink]\n") + load.file);
        Load();
        EXPECT_EQ(rigLink.Rig, load.loaded);
    }
}

// OmniRig's second rig and a rigctld of the operator's own are rare: a file gains the key once it is set,
// and keeps it from then on, so that going back to the default is saved too.
TEST_F(SettingsStoreTest, RareKeysAppearOnceSetAndStay) {
    const struct {
        const char* file;
        std::function<void(RigLinkSettings&)> set;
        const char* key;
        const char* expected; // the line as written, or nothing
    } saves[] = {
        {"", [](RigLinkSettings&) {}, "Rig=", nullptr},
        {"", [](RigLinkSettings& link) { link.Rig = 2; }, "Rig=", "Rig=2\n"},
        {"Rig=2\n", [](RigLinkSettings&) {}, "Rig=", "Rig=1\n"},
        {"", [](RigLinkSettings&) {}, "Rigctld=", nullptr},
        {"", [](RigLinkSettings& link) { link.Rigctld = "/opt/hamlib 4.7/bin/rigctld"; },
         "Rigctld=", "Rigctld=/opt/hamlib 4.7/bin/rigctld\n"},
        {"Rigctld=/opt/hamlib/bin/rigctld\n", [](RigLinkSettings&) {}, "Rigctld=", "Rigctld=\n"},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(std::string(save.file) + " saved, expecting " +
                     (save.expected ? save.expected : "none"));
        WriteFile(std::string("[RigLink]\n") + save.file);
        RigLinkSettings link;
        save.set(link);
        SettingsStore(file).SaveSettings(RigSettings{}, WindowPlacement{}, link);
        const std::string text = ReadText();
        if (save.expected)
            EXPECT_NE(text.find(save.expected), std::string::npos) << text;
        else
            EXPECT_EQ(text.find(save.key), std::string::npos) << text;
        // What was saved loads back.
        Load();
        EXPECT_EQ(rigLink, link);
    }
}

// The power mode is a rare key too, in the power command's section; raw CAT unless the file says "server".
TEST_F(SettingsStoreTest, PowerModeAppearsOnceSetAndStaysAndAFileWithoutItKeepsRawCat) {
    const struct {
        const char* file;
        PowerMode mode;
        const char* expected; // the line as written, or nothing
    } saves[] = {
        {"", PowerMode::RawCat, nullptr},
        {"", PowerMode::Server, "Mode=server\n"},
        {"Mode=server\n", PowerMode::RawCat, "Mode=cat\n"},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(std::string(save.file) + " saved, expecting " +
                     (save.expected ? save.expected : "none"));
        WriteFile(std::string("[PowerCMD]\n") + save.file);
        RigSettings saved;
        saved.Mode = save.mode;
        SettingsStore(file).SaveSettings(saved, WindowPlacement{}, RigLinkSettings{});
        const std::string text = ReadText();
        if (save.expected)
            EXPECT_NE(text.find(save.expected), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("Mode="), std::string::npos) << text;
        Load();
        EXPECT_EQ(settings.Mode, save.mode);
    }

    const struct {
        const char* file; // nullptr: no file
        PowerMode mode;
    } loads[] = {
        {nullptr, PowerMode::RawCat},
        {"[PowerCMD]\nSetHeader=PC\nGetHeader=PC\nTerminator=;\nStrLen=6\n", PowerMode::RawCat},
        {"[PowerCMD]\nMode=rigctld\n", PowerMode::RawCat},
        {"[PowerCMD]\nGetHeader=PC\nMode=server\n", PowerMode::Server},
    };
    for (const auto& load : loads) {
        SCOPED_TRACE(load.file ? load.file : "no file");
        fs::remove(file);
        if (load.file)
            WriteFile(load.file);
        Load();
        EXPECT_EQ(settings.Mode, load.mode);
    }
}

// A user's name puts letters of any script into the program's or the configuration's folder.
TEST_F(SettingsStoreTest, AFolderNamedInSeveralScriptsHoldsTheFileAndIsNamedInErrors) {
    const std::string name = "Jiří Müller 山田";
    file = directory / fs::path(std::u8string(name.begin(), name.end())) / "RuzUzivezi.ini";
    RigSettings saved;
    saved.SetHeader = "PC";
    SettingsStore(file).SaveSettings(saved, WindowPlacement{12, 34, true}, RigLinkSettings{});
    ASSERT_TRUE(fs::is_regular_file(file));
    Load();
    EXPECT_EQ(settings.SetHeader, "PC");
    EXPECT_EQ(placement.Left, 12);

    fs::remove(file);
    fs::create_directories(file / "inside");
    try {
        SettingsStore(file).SaveSettings(saved, WindowPlacement{}, RigLinkSettings{});
        ADD_FAILURE() << "no error raised";
    } catch (const SettingsWriteError& error) {
        EXPECT_EQ(error.what(), "Unable to write to " + Utf8(file));
        EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
}

// A named instance's first rigctld port: past the default instance's and every other instance's beside it,
// written at once. Other servers and a port of the file's own are left as they are.
TEST_F(SettingsStoreTest, ANamedInstanceClaimsARigctldPortNoOtherInstanceNames) {
    const std::string rigctld = "[RigLink]\nServer=rigctld\n";
    // A first start has no file: the platform's server (rigctld, or OmniRig on Windows) decides.
    const std::optional<std::int32_t> firstStart =
        RigLinkSettings{}.Server == "rigctld" ? std::optional(4533) : std::nullopt;
    struct Case {
        const char* name;
        std::string content; // of the named file; "-" for none
        std::vector<std::pair<const char*, std::string>> beside;
        std::optional<std::int32_t> claimed;
    };
    const Case cases[] = {
        {"first start, alone", "-", {}, firstStart},
        {"first start beside the default", "-", {{"RuzUzivezi.ini", rigctld + "Model=1035\n"}}, firstStart},
        {"rigctld chosen, alone", rigctld, {}, 4533},
        {"rigctld named with a model", rigctld + "Model=1035\n", {}, 4533},
        {"the default moved onto 4533", rigctld, {{"RuzUzivezi.ini", "[RigLink]\nPort=4533\n"}}, 4534},
        {"other instances in a row",
         "[Position]\nLeft=5\n" + rigctld,
         {{"RuzUzivezi-A.ini", "[RigLink]\nPort=4533\n"},
          {"RuzUzivezi-B.ini", "[RigLink]\nPort=4534\n"},
          {"RuzUzivezi-C.ini", "[RigLink]\nPort=4536\n"}},
         4535},
        {"a file not of an instance", rigctld, {{"Other.ini", "[RigLink]\nPort=4533\n"}}, 4533},
        {"a port of its own", rigctld + "Port=4532\n", {}, std::nullopt},
        {"flrig keeps flrig's port", "[RigLink]\nServer=flrig\n", {}, std::nullopt},
        {"OmniRig has no port", "[RigLink]\nServer=omnirig\n", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(directory);
        fs::create_directories(directory);
        file = directory / "RuzUzivezi-Radio 2.ini";
        if (c.content != "-")
            WriteFile(c.content);
        for (const auto& [name, content] : c.beside)
            test::WriteFile(directory / name, content);

        EXPECT_EQ(SettingsStore(file).ClaimRigctldPort(), c.claimed);
        if (c.claimed) {
            // In the file at once, beside what it held.
            Load();
            EXPECT_EQ(rigLink.Port, *c.claimed);
            if (c.content.starts_with("[Position]")) {
                EXPECT_EQ(placement.Left, 5);
            }
            // Claimed once: the next start finds the port in the file.
            EXPECT_EQ(SettingsStore(file).ClaimRigctldPort(), std::nullopt);
        } else if (c.content == "-") {
            EXPECT_FALSE(fs::exists(file));
        } else {
            EXPECT_EQ(ReadFile(), c.content);
        }
    }
}

TEST_F(SettingsStoreTest, AClaimThatCannotBeWrittenRaises) {
    file = directory / "RuzUzivezi-A.ini";
    WriteFile("[RigLink]\nServer=rigctld\n");
    // The temporary file's place is taken by a folder.
    fs::create_directories(directory / "RuzUzivezi-A.ini.tmp");
    EXPECT_THROW(SettingsStore(file).ClaimRigctldPort(), SettingsWriteError);
    EXPECT_EQ(ReadFile(), "[RigLink]\nServer=rigctld\n");
}

TEST_F(SettingsStoreTest, SaveIntoAFileForADirectoryFails) {
    file = directory / "plain-file" / "RuzUzivezi.ini";
    std::ofstream(directory / "plain-file") << "not a directory";
    EXPECT_THROW(SettingsStore(file).SaveSettings(RigSettings{}, WindowPlacement{}, RigLinkSettings{}),
                 SettingsWriteError);
}

} // namespace
} // namespace tarvex
