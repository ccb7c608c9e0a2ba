// tarvex.exe as shipped, under Wine with a display, against the out-of-process fake OmniRig: started by the
// program or already running, read on the screen and driven by the system's mouse and keyboard.

#include "tests/support/Files.h"
#include "tests/windows/FakeOmniRigProcess.h"
#include "tests/windows/gui/PanelDriver.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvex::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::uint32_t Lime = 0x00FF00;
constexpr std::uint32_t Red = 0xFF0000;

// The panel's controls at their design places, in client coordinates.
constexpr ClientRect ProgressBar1{0, 0, 281, 9};
constexpr ClientRect Label1{164, 25, 28, 13}; // "SPLIT"
constexpr ClientRect Label7{200, 27, 81, 9};  // split status
constexpr ClientRect Label2{40, 30, 118, 25}; // VFO A frequency
constexpr ClientRect Label3{0, 43, 33, 13};   // "VFO-A"
constexpr ClientRect Label8{164, 43, 32, 13}; // "VFO-B"

std::filesystem::path Program() {
    return BesideThisProgram(L"tarvex.exe");
}

// A settings file: the fake radio's power menu, buttons 5 .. 100 W, the split inversion as given.
void WriteSettings(const std::filesystem::path& file, bool inverted, const std::string& more = {}) {
    std::ofstream ini(file, std::ios::trunc);
    ini << "[PowerCMD]\r\nSetHeader=EX048\r\nGetHeader=EX048\r\nTerminator=;\r\nStrLen=9\r\n"
        << "[Split]\r\nInverted=" << (inverted ? 1 : 0) << "\r\n"
        << "[PowerButtons]\r\nPButton1=5\r\nPButton2=10\r\nPButton3=20\r\nPButton4=40\r\nPButton5=60\r\n"
        << "PButton6=80\r\nPButton7=100\r\n"
        << "[Position]\r\nLeft=100\r\nTop=100\r\nOnTop=0\r\n"
        << "[RigLink]\r\nServer=omnirig\r\n"
        << more;
}

// Beside the program, without split inversion.
void WriteSettings() {
    WriteSettings(BesideThisProgram(L"RuzUzivezi.ini"), false);
}

std::vector<std::string> RigWrites() {
    std::vector<std::string> writes;
    for (const std::string& write : FakeOmniRigWrites())
        if (write.rfind("SendCustomCommand", 0) != 0)
            writes.push_back(write);
    return writes;
}

// Where the power bar's fill ends: the last column of its middle row unlike the empty groove, sampled at the
// bar's right end (empty below 98 %).
int BarEnd(const PanelImage& image, std::uint32_t empty) {
    int end = 0;
    for (int x = 2; x < ProgressBar1.width - 3; ++x)
        if (image.At(x, 4) != empty)
            end = x;
    return end;
}

class TarvexWindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        StopFakeOmniRig();
        ASSERT_EQ(RunFakeOmniRig(L"/RegServer"), 0u);
    }
    static void TearDownTestSuite() { StopFakeOmniRig(); }

    TarvexWindowsTest() {
        StopFakeOmniRig();
        WriteSettings();
    }
    ~TarvexWindowsTest() override { StopFakeOmniRig(); }

    // Starts the program and waits until its panel shows the fake radio: VFO A receiving, split off. Nothing
    // when it does not.
    static std::unique_ptr<RunningPanel>
    StartShowingReadout(const std::filesystem::path& program = Program()) {
        auto panel = std::make_unique<RunningPanel>(program);
        if (!panel->Panel()) {
            ADD_FAILURE() << "no panel window";
            return nullptr;
        }
        // The radio reports its state: OmniRig does so when the rig comes online.
        if (!Eventually([] { return Ask("sinks") == "1"; }) || Ask("status") != "ok") {
            ADD_FAILURE() << "the program did not subscribe to the server's events";
            return nullptr;
        }
        if (!Eventually([&] {
                const PanelImage image = panel->Capture();
                return image.Count(Label3, Lime) > 5 && image.Count(Label8, Red) > 5 &&
                       image.Count(Label1, Lime) > 5;
            })) {
            const PanelImage image = panel->Capture();
            ADD_FAILURE() << "no readout: VFO-A lime " << image.Count(Label3, Lime) << ", VFO-B red "
                          << image.Count(Label8, Red) << ", SPLIT lime " << image.Count(Label1, Lime)
                          << std::hex << ", background " << image.At(150, 27) << ", VFO-A at "
                          << image.At(10, 49);
            return nullptr;
        }
        return panel;
    }
};

TEST_F(TarvexWindowsTest, StartsAgainstARunningServerOrOneItStartsAndEndsCleanly) {
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "server already running" : "server started by the program");
        StopFakeOmniRig();
        if (running) {
            ASSERT_EQ(RunFakeOmniRig(L""), 0u);
        }
        auto panel = StartShowingReadout();
        ASSERT_TRUE(panel);
        EXPECT_EQ(Ask("sinks"), "1");
        panel->Close();
        EXPECT_EQ(panel->WaitForExit(1s), 0u);
        EXPECT_EQ(Ask("sinks"), "0");
    }
}

TEST_F(TarvexWindowsTest, FollowsADialChangeAndBlinksOnSplit) {
    auto panel = StartShowingReadout();
    ASSERT_TRUE(panel);
    const PanelImage before = panel->Capture();
    ASSERT_EQ(Ask("dial A 7074000"), "ok");
    EXPECT_TRUE(Eventually([&] { return !panel->Capture().SameIn(before, Label2); })) << "the readout stayed";

    ASSERT_EQ(Ask("split on"), "ok");
    ASSERT_TRUE(Eventually([&] { return panel->Capture().Count(Label1, Red) > 5; }))
        << "SPLIT did not turn red";
    // The status blinks in half-second phases: red, then black, then red again.
    int phases = 0;
    bool red = false;
    const auto end = std::chrono::steady_clock::now() + 2500ms;
    while (std::chrono::steady_clock::now() < end) {
        const bool nowRed = panel->Capture().Count(Label7, Red) > 350;
        phases += nowRed != red;
        red = nowRed;
        Sleep(50);
    }
    EXPECT_GE(phases, 3);
}

TEST_F(TarvexWindowsTest, EachStepButtonWritesInItsOrder) {
    const struct {
        const char* button;
        int x;
        int delta;
    } steps[] = {
        {"Button8", 36, -1000}, {"Button9", 104, -100}, {"Button10", 172, 100}, {"Button11", 244, 1000}};
    auto panel = StartShowingReadout();
    ASSERT_TRUE(panel);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button);
        ASSERT_EQ(Ask("split off"), "ok");
        ASSERT_TRUE(Eventually([&] { return panel->Capture().Count(Label1, Lime) > 5; }));
        ASSERT_EQ(Ask("clear"), "ok");
        panel->Click(step.x, 64);
        ASSERT_TRUE(Eventually([] { return RigWrites().size() >= 5; })) << "writes: " << Ask("writes");
        EXPECT_THAT(RigWrites(),
                    ElementsAre("Vfo 4096", "Mode 8388608", "FreqB " + std::to_string(14074000 + step.delta),
                                "Vfo 2048", "Split 32768"));
    }
}

TEST_F(TarvexWindowsTest, APowerButtonSendsTheSetAndTheBarFollows) {
    ASSERT_EQ(RunFakeOmniRig(L""), 0u);
    ASSERT_EQ(Ask("power 50"), "ok");
    auto panel = StartShowingReadout();
    ASSERT_TRUE(panel);
    // 50 W sits in the segment 40 .. 60 W: 6426 of 10000.
    int before = 0;
    std::uint32_t empty = 0;
    ASSERT_TRUE(Eventually([&] {
        const PanelImage image = panel->Capture();
        empty = image.At(ProgressBar1.width - 4, 4);
        return (before = BarEnd(image, empty)) > 150;
    })) << "bar at "
        << before;
    EXPECT_LT(before, 215);

    ASSERT_EQ(Ask("clear"), "ok");
    panel->Click(260, 16); // Button7, 100 W
    EXPECT_TRUE(Eventually([] {
        const auto writes = FakeOmniRigWrites();
        return std::find(writes.begin(), writes.end(), "SendCustomCommand EX048100;|0|") != writes.end();
    })) << "writes: "
        << Ask("writes");
    int after = 0;
    EXPECT_TRUE(Eventually([&] { return (after = BarEnd(panel->Capture(), empty)) > 265; }))
        << "bar at " << after;
    EXPECT_THAT(Ask("state"), ::testing::EndsWith(" 100"));
}

TEST_F(TarvexWindowsTest, OmniRigSettingsSetsDialogVisible) {
    auto panel = StartShowingReadout();
    ASSERT_TRUE(panel);
    ASSERT_EQ(Ask("clear"), "ok");
    panel->Click(150, 27, true); // bare background
    Sleep(500);
    // "Always on top", then "OmniRig settings".
    panel->Keys({VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_TRUE(Eventually([] { return RigWrites() == std::vector<std::string>{"DialogVisible -1"}; }))
        << "writes: " << Ask("writes");
}

// The per-user installer puts the program under %LOCALAPPDATA%, which holds the user's name. Its settings
// file lies beside it there, whatever letters the folder's name holds, in or outside the ANSI code page.
TEST_F(TarvexWindowsTest, KeepsItsSettingsBesideItselfInAFolderNamedInSeveralScripts) {
    const std::filesystem::path folder = BesideThisProgram(L"Ji\u0159\u00ed M\u00fcller \u5c71\u7530");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Program(), folder / L"tarvex.exe");
    const std::filesystem::path settings = folder / L"RuzUzivezi.ini";
    WriteSettings(settings, true, "[Operator]\r\nCall=OK1ABC\r\n");
    ASSERT_EQ(RunFakeOmniRig(L""), 0u);

    for (const bool change : {true, false}) {
        SCOPED_TRACE(change ? "first run: split inversion turned off in the settings dialog" : "second run");
        auto panel = StartShowingReadout(folder / L"tarvex.exe");
        ASSERT_TRUE(panel);
        RECT frame{};
        GetWindowRect(panel->Panel(), &frame);
        EXPECT_EQ(frame.left, 100) << "the stored position was not read";
        EXPECT_EQ(frame.top, 100);
        if (change) {
            panel->Click(150, 27, true); // bare background
            Sleep(500);
            // "Always on top", "OmniRig settings", then "Settings".
            panel->Keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
            HWND dialog = panel->WindowTitled(L"Settings");
            ASSERT_NE(dialog, nullptr) << "no settings dialog";
            Sleep(300);
            panel->ClickIn(dialog, 30, 168);  // "Send normal"
            panel->ClickIn(dialog, 240, 196); // Ok
            EXPECT_TRUE(Eventually([&] { return !IsWindowVisible(dialog); })) << "the dialog stayed open";
        }
        panel->Close();
        EXPECT_EQ(panel->WaitForExit(1s), 0u);
        const std::string saved = ReadFile(settings);
        EXPECT_THAT(saved, HasSubstr("Inverted=0"));
        EXPECT_THAT(saved, HasSubstr("Call=OK1ABC"));
    }
    std::filesystem::remove_all(folder);
}

TEST_F(TarvexWindowsTest, WithoutARegisteredServerItSaysSoAndEnds) {
    ASSERT_EQ(RunFakeOmniRig(L"/UnregServer"), 0u);
    RunningPanel panel(Program());
    HWND box = panel.OtherWindow();
    ASSERT_NE(box, nullptr) << "no message box";
    SetForegroundWindow(box);
    Sleep(300);
    // A message box copies its text with Ctrl+C.
    panel.Keys({'C'}, true);
    EXPECT_TRUE(Eventually([] {
        return ClipboardText().find("OmniRig is not installed") != std::string::npos;
    })) << "clipboard: "
        << ClipboardText();
    panel.Keys({VK_RETURN});
    EXPECT_TRUE(panel.WaitForExit(10s).has_value());
    ASSERT_EQ(RunFakeOmniRig(L"/RegServer"), 0u);
}

} // namespace
} // namespace tarvex::test
