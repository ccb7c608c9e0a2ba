// The packages as operators install them, into a folder whose name holds letters of several scripts, as the
// user's name puts them into %LOCALAPPDATA%. Run by test-packages.sh in the Wine session of
// scripts/test-windows.sh, which names the packages in the environment as Windows paths: TARVEX_SETUP, the
// installer, and TARVEX_UNZIPPED, the folder the zip was unpacked into.

#include "tests/windows/FakeOmniRigProcess.h"
#include "tests/windows/gui/PanelSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::wstring> FileNames(const fs::path& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().wstring());
    return names;
}

class PackagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        StopFakeOmniRig();
        ASSERT_EQ(RunFakeOmniRig(L"/RegServer"), 0u);
    }
    ~PackagesTest() override {
        StopFakeOmniRig();
        fs::remove_all(folder);
    }

    const fs::path folder = fs::path(FromEnvironment(L"LOCALAPPDATA")) / SeveralScriptsFolderName;
};

TEST_F(PackagesTest, InstalledIntoAFolderNamedInSeveralScriptsItKeepsItsSettingsThere) {
    const fs::path setup = FromEnvironment(L"TARVEX_SETUP");
    ASSERT_TRUE(fs::is_regular_file(setup)) << "TARVEX_SETUP names no installer";
    const fs::path installed = folder / L"Programs" / L"Tarvex";
    fs::remove_all(folder);
    // The installer takes the rest of its command line as the folder, spaces included, without quotes.
    ASSERT_EQ(RunProgram(L"\"" + setup.wstring() + L"\" /S /D=" + installed.wstring()), 0u);
    ASSERT_TRUE(fs::is_regular_file(installed / L"tarvex.exe"));

    ExpectSettingsKeptBesideTheProgram(installed / L"tarvex.exe");

    // The uninstaller runs from a copy of itself and returns at once; the settings file stays.
    ASSERT_EQ(RunProgram(L"\"" + (installed / L"Uninstall.exe").wstring() + L"\" /S"), 0u);
    EXPECT_TRUE(Eventually([&] { return !fs::exists(installed / L"tarvex.exe"); }, std::chrono::seconds(30)));
    EXPECT_TRUE(
        Eventually([&] { return !fs::exists(installed / L"Uninstall.exe"); }, std::chrono::seconds(30)));
    EXPECT_THAT(FileNames(installed), ::testing::ElementsAre(L"RuzUzivezi.ini"));
}

TEST_F(PackagesTest, UnpackedIntoAFolderNamedInSeveralScriptsItKeepsItsSettingsThere) {
    const fs::path unzipped = FromEnvironment(L"TARVEX_UNZIPPED");
    ASSERT_TRUE(fs::is_regular_file(unzipped / L"tarvex.exe")) << "TARVEX_UNZIPPED holds no tarvex.exe";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(unzipped, folder);
    ExpectSettingsKeptBesideTheProgram(folder / L"tarvex.exe");
}

} // namespace
} // namespace tarvex::test
