// The settings file when the disk or the file itself works against the program: a full disk, a read-only
// directory, binary and huge values. A save that cannot be done must leave the old file whole and say so
// by name; a strange file must load without a crash or a stall and survive a save.
#include "settings/SettingsStore.h"
#include "tests/fault/FaultFixtures.h"
#include "tests/support/Files.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>

namespace tarvex::test {
namespace {

namespace fs = std::filesystem;

// The operator's file: our keys, a comment and a section of another program that a save must keep.
const std::string OperatorFile = "; my rig\n[PowerCMD]\nSetHeader=PC\nGetHeader=PC\nTerminator=;\nStrLen=12\n"
                                 "[Logger]\nCall=OK1ABC\n";

class SettingsFaultTest : public ::testing::Test {
protected:
    void SetUp() override { file = directory / "RuzUzivezi.ini"; }
    void TearDown() override {
        mount.reset();
        // A case may have taken the write bit away; the folder goes with the fixture.
        fs::permissions(directory, fs::perms::owner_all);
    }

    // Root is not stopped by permission bits: it gets a real read-only or full file system instead.
    bool MountScratch(std::size_t bytes) {
        mount = std::make_unique<ScratchMount>(directory, bytes);
        return mount->Mounted();
    }

    struct Loaded {
        RigSettings settings;
        WindowPlacement placement;
        RigLinkSettings rigLink;
        friend bool operator==(const Loaded&, const Loaded&) = default;
    };
    Loaded Load() const {
        Loaded loaded;
        SettingsStore(file).LoadSettings(loaded.settings, loaded.placement, loaded.rigLink);
        return loaded;
    }
    void Save(const Loaded& loaded) const {
        SettingsStore(file).SaveSettings(loaded.settings, loaded.placement, loaded.rigLink);
    }

    enum class DiskFull { Tmpfs, FileSizeLimit };
    // Writes the operator's file and then fills the disk; the function returned ends the fault. An empty
    // one: this kind of full disk cannot be made here.
    std::function<void()> FillDisk(DiskFull kind) {
        if (kind == DiskFull::Tmpfs) {
            if (!MountScratch(64 * 1024))
                return {};
            WriteFile(file, OperatorFile);
            mount->FillLeaving(100);
            return [this] { fs::remove(directory / "filler"); };
        }
        WriteFile(file, OperatorFile);
        auto limit = std::make_shared<FileSizeLimit>(OperatorFile.size());
        return [limit]() mutable { limit.reset(); };
    }

    void ExpectSaveRefusedWithTheFileKept(const std::string& before) const {
        Loaded changed = Load();
        changed.settings.SetHeader = "EX048";
        try {
            Save(changed);
            ADD_FAILURE() << "the save was reported as done";
        } catch (const SettingsWriteError& error) {
            EXPECT_EQ(error.what(), "Unable to write to " + file.string());
        }
        EXPECT_EQ(ReadFile(file), before) << "the old file was changed";
        EXPECT_FALSE(fs::exists(fs::path(file.string() + ".tmp"))) << "a half-written file was left";
    }

    static std::string FileWith(const std::string& setHeaderLine) {
        return "; my rig\n[PowerCMD]\n" + setHeaderLine +
               "\nGetHeader=PC\nTerminator=;\nStrLen=12\n[Logger]\nCall=OK1ABC\n";
    }

    // A strange line is read with the rest of the file, and a save keeps the file loading the same and
    // another program's section with it: never a load that stops at the line, a save that drops what came
    // after it, or a save refused.
    void ExpectLoadedAndSavedWhole(const std::string& setHeaderLine) const {
        WriteFile(file, FileWith(setHeaderLine));
        const Loaded loaded = Load();
        EXPECT_EQ(loaded.settings.StrLen, 12) << "a key after the strange line was not read";
        EXPECT_LE(loaded.settings.SetHeader.size(), 2047u);
        Save(loaded);
        EXPECT_EQ(Load(), loaded);
        EXPECT_NE(ReadFile(file).find("[Logger]\nCall=OK1ABC"), std::string::npos)
            << "the save dropped another program's section";
    }

    TemporaryFolder folder{"tarvex-fault-"};
    const fs::path directory = folder.Path();
    fs::path file;
    std::unique_ptr<ScratchMount> mount;
};

TEST_F(SettingsFaultTest, AFullDiskRefusesTheSaveKeepsTheOldFileAndTheNextSaveWorks) {
    bool tmpfsMissing = false;
    for (const DiskFull kind : {DiskFull::Tmpfs, DiskFull::FileSizeLimit}) {
        SCOPED_TRACE(kind == DiskFull::Tmpfs ? "tmpfs with no room left" : "file size limit");
        TearDown();
        SetUp();
        const std::function<void()> end = FillDisk(kind);
        if (!end) {
            tmpfsMissing = true;
            continue;
        }
        ExpectSaveRefusedWithTheFileKept(OperatorFile);

        end();
        Loaded changed = Load();
        changed.settings.SetHeader = "EX048";
        Save(changed);
        EXPECT_EQ(Load(), changed);
        EXPECT_NE(ReadFile(file).find("[Logger]\nCall=OK1ABC"), std::string::npos);
    }
    // A case that could not be set up is a failure, not a pass.
    if (tmpfsMissing)
        FAIL() << "no tmpfs can be mounted here, not even in a user namespace: the full tmpfs was not tried";
}

TEST_F(SettingsFaultTest, AReadOnlyDirectoryStillLoadsAndRefusesTheSaveByName) {
    if (MountScratch(64 * 1024)) {
        WriteFile(file, OperatorFile);
        ASSERT_TRUE(mount->MakeReadOnly());
    } else if (geteuid() == 0) {
        FAIL() << "permission bits do not stop root, and no tmpfs can be mounted here, not even in a user "
                  "namespace";
    } else {
        WriteFile(file, OperatorFile);
        fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_EQ(Load().settings.StrLen, 12);
    ExpectSaveRefusedWithTheFileKept(OperatorFile);
}

TEST_F(SettingsFaultTest, BinaryAndHugeValuesLoadAndSurviveASave) {
    std::mt19937 random(7);
    std::string binary;
    while (binary.size() < 3000) {
        const char byte = static_cast<char>(random());
        if (byte != '\n' && byte != '\r' && byte != '\0')
            binary += byte;
    }
    const std::pair<const char*, std::string> cases[] = {
        {"10 MB value", "SetHeader=" + std::string(10 * 1024 * 1024, 'A')},
        {"10 MB line without '='", std::string(10 * 1024 * 1024, 'B')},
        {"binary bytes", "SetHeader=" + binary},
    };
    for (const auto& [name, line] : cases) {
        SCOPED_TRACE(name);
        ExpectLoadedAndSavedWhole(line);
    }
}

// What follows a zero byte cannot be kept by a save, so the file is refused whole and left as it is.
TEST_F(SettingsFaultTest, AFileWithAZeroByteIsLeftUntouched) {
    const std::string before = FileWith(std::string("SetHeader=EX0\0"
                                                    "48",
                                                    16));
    WriteFile(file, before);
    EXPECT_THROW(Save(Load()), SettingsWriteError);
    EXPECT_EQ(ReadFile(file), before) << "a refused file was changed";
}

} // namespace
} // namespace tarvex::test
