// tarvex.exe as shipped, under Wine with a display, against the out-of-process fake OmniRig: started by the
// program or already running, read on the screen and driven by the system's mouse and keyboard.

#include "tests/support/Files.h"
#include "tests/windows/FakeOmniRigProcess.h"
#include "tests/windows/gui/PanelSession.h"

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

std::filesystem::path Program() {
    return BesideThisProgram(L"tarvex.exe");
}

// Beside the program, without split inversion.
void WriteDefaultSettings() {
    // Run before each test, so a rig or an inversion that one test saved does not reach the next.
    WriteSettings(BesideThisProgram(L"RuzUzivezi.ini"), false);
}

// Rig 1's or rig 2's writes but the power queries.
std::vector<std::string> RigWrites(int rig = 1) {
    std::vector<std::string> writes;
    // Drops each write starting with "SendCustomCommand", a power set included. Tests of a
    // button's exact sequence use this list; the power button's test needs the unfiltered one.
    for (const std::string& write : FakeOmniRigWrites(rig))
        if (write.rfind("SendCustomCommand", 0) != 0)
            writes.push_back(write);
    return writes;
}

// The server is registered once for the suite, but each test gets a new fixture object and so
// begins with no server running and a fresh settings file. A panel local to a test body is gone
// before the fixture's destructor stops the server.
class TarvexWindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        StopFakeOmniRig();
        ASSERT_EQ(RunFakeOmniRig(L"/RegServer"), 0u);
    }
    static void TearDownTestSuite() { StopFakeOmniRig(); }

    TarvexWindowsTest() {
        StopFakeOmniRig();
        WriteDefaultSettings();
    }
    ~TarvexWindowsTest() override { StopFakeOmniRig(); }
};

TEST_F(TarvexWindowsTest, StartsAgainstARunningServerOrOneItStartsAndEndsCleanly) {
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "server already running" : "server started by the program");
        // Also ends the server left from the pass before; otherwise the second pass would find one
        // running.
        StopFakeOmniRig();
        if (running) {
            ASSERT_EQ(RunFakeOmniRig(L""), 0u);
        }
        auto panel = StartShowingReadout(Program());
        ASSERT_TRUE(panel);
        EXPECT_EQ(Ask("sinks"), "1");
        panel->Close();
        EXPECT_EQ(panel->WaitForExit(1s), 0u);
        // The server counted one subscriber while the panel ran; 0 shows that the program
        // unsubscribed on its way out.
        EXPECT_EQ(Ask("sinks"), "0");
    }
}

TEST_F(TarvexWindowsTest, FollowsADialChangeAndBlinksOnSplit) {
    auto panel = StartShowingReadout(Program());
    ASSERT_TRUE(panel);
    // Taken before the dial moves, as the reference that the readout has to differ from.
    const PanelImage before = panel->Capture();
    ASSERT_EQ(Ask("dial A 7074000"), "ok");
    EXPECT_TRUE(Eventually([&] { return !panel->Capture().SameIn(before, Label2); })) << "the readout stayed";

    ASSERT_EQ(Ask("split on"), "ok");
    ASSERT_TRUE(Eventually([&] { return panel->Capture().Count(Label1, Red) > 5; }))
        << "SPLIT did not turn red";
    // The status blinks in half-second phases: red, then black, then red again.
    int phases = 0;
    bool red = false;
    // 2.5 s hold about five half-second phases. Three changes are asked for, which leaves room for
    // a late start or a slow capture.
    const auto end = std::chrono::steady_clock::now() + 2500ms;
    while (std::chrono::steady_clock::now() < end) {
        // More than 350 of the label's 81 x 9 = 729 pixels must be red for the red phase.
        const bool nowRed = panel->Capture().Count(Label7, Red) > 350;
        // Counts changes, starting from "not red": red, black, red gives 3.
        phases += nowRed != red;
        red = nowRed;
        Sleep(50);
    }
    EXPECT_GE(phases, 3);
}

TEST_F(TarvexWindowsTest, EachStepButtonWritesInItsOrder) {
    // Each x is a column inside the button, in client coordinates; all four are clicked at height
    // 64. The deltas are added to the radio's 14074000, so Button8 must write 14073000 and
    // Button11 14075000.
    const struct {
        const char* button;
        int x;
        int delta;
    } steps[] = {
        {"Button8", 36, -1000}, {"Button9", 104, -100}, {"Button10", 172, 100}, {"Button11", 244, 1000}};
    auto panel = StartShowingReadout(Program());
    ASSERT_TRUE(panel);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button);
        // The step before ends with a split write. Split goes off and the panel has to show it
        // before the next click, so each button starts from the same state.
        ASSERT_EQ(Ask("split off"), "ok");
        ASSERT_TRUE(Eventually([&] { return panel->Capture().Count(Label1, Lime) > 5; }));
        // Cleared just before the click, so the list holds what this button causes.
        ASSERT_EQ(Ask("clear"), "ok");
        panel->Click(step.x, 64);
        // Waits for five or more, not exactly five: a sixth write then fails the comparison below
        // with the list shown, not as a timeout.
        ASSERT_TRUE(Eventually([] { return RigWrites().size() >= 5; })) << "writes: " << Ask("writes");
        EXPECT_THAT(RigWrites(),
                    ElementsAre("Vfo 4096", "Mode 8388608", "FreqB " + std::to_string(14074000 + step.delta),
                                "Vfo 2048", "Split 32768"));
    }
}

TEST_F(TarvexWindowsTest, APowerButtonSendsTheSetAndTheBarFollows) {
    // The server runs before the program starts, so the power is already 50 W when the panel first
    // asks.
    ASSERT_EQ(RunFakeOmniRig(L""), 0u);
    ASSERT_EQ(Ask("power 50"), "ok");
    auto panel = StartShowingReadout(Program());
    ASSERT_TRUE(panel);
    // 50 W sits in the segment 40 .. 60 W: 6426 of 10000.
    int before = 0;
    // Kept outside the check because the second half needs it: at 100 W the fill reaches the bar's
    // right end, where the groove's colour is sampled.
    std::uint32_t empty = 0;
    ASSERT_TRUE(Eventually([&] {
        const PanelImage image = panel->Capture();
        empty = image.At(ProgressBar1.width - 4, 4);
        return (before = BarEnd(image, empty)) > 150;
    })) << "bar at "
        << before;
    // 6426 of 10000 over 281 columns is about column 180, well inside 150 .. 215.
    EXPECT_LT(before, 215);

    ASSERT_EQ(Ask("clear"), "ok");
    panel->Click(260, 16); // Button7, 100 W
    EXPECT_TRUE(Eventually([] {
        const auto writes = FakeOmniRigWrites();
        return std::find(writes.begin(), writes.end(), "SendCustomCommand EX048100;|0|") != writes.end();
    })) << "writes: "
        << Ask("writes");
    int after = 0;
    // BarEnd() can give 277 at most, so more than 265 means a nearly full bar.
    EXPECT_TRUE(Eventually([&] { return (after = BarEnd(panel->Capture(), empty)) > 265; }))
        << "bar at " << after;
    // The bar alone shows what the panel believes; this asks the server whether the radio took the
    // new power.
    EXPECT_THAT(Ask("state"), ::testing::EndsWith(" 100"));
}

TEST_F(TarvexWindowsTest, OmniRigSettingsSetsDialogVisible) {
    auto panel = StartShowingReadout(Program());
    ASSERT_TRUE(panel);
    ASSERT_EQ(Ask("clear"), "ok");
    panel->Click(150, 27, true); // bare background
    Sleep(500);
    // "Always on top", then "OmniRig settings".
    panel->Keys({VK_DOWN, VK_DOWN, VK_RETURN});
    // Compares the whole list, so a write beyond this one makes the check time out.
    EXPECT_TRUE(Eventually([] { return RigWrites() == std::vector<std::string>{"DialogVisible -1"}; }))
        << "writes: " << Ask("writes");
}

// OmniRig drives two radios; the settings name the one the panel follows, and the menu changes it.
TEST_F(TarvexWindowsTest, ReadsWritesAndFollowsTheChosenRigOnly) {
    for (const int rig : {2, 1}) {
        SCOPED_TRACE("Rig=" + std::to_string(rig));
        // The fake server takes a command without a prefix as meant for rig 1.
        const std::string followed = rig == 1 ? "" : "rig 2 ";
        const std::string other = rig == 1 ? "rig 2 " : "";
        WriteSettings(BesideThisProgram(L"RuzUzivezi.ini"), false, "Rig=" + std::to_string(rig) + "\r\n");
        // A fresh server for each pass, so frequencies and power set in the first do not carry
        // over.
        StopFakeOmniRig();
        ASSERT_EQ(RunFakeOmniRig(L""), 0u);
        ASSERT_EQ(Ask(followed + "power 50"), "ok");
        // The rigs differ in power so that reading the wrong one shows: 100 W would fill the bar
        // far past column 215.
        ASSERT_EQ(Ask(other + "power 100"), "ok");
        auto panel = StartShowingReadout(Program());
        ASSERT_TRUE(panel);
        // The followed rig's 50 W sits in the segment 40 .. 60 W of the bar, 150 .. 215 pixels.
        int barEnd = 0;
        std::uint32_t empty = 0;
        EXPECT_TRUE(Eventually([&] {
            const PanelImage image = panel->Capture();
            empty = image.At(ProgressBar1.width - 4, 4);
            barEnd = BarEnd(image, empty);
            return barEnd > 150 && barEnd < 215;
        })) << "bar at "
            << barEnd;

        // The followed rig's dial moves unreported; a refresh on the other rig's event would show it.
        const PanelImage before = panel->Capture();
        ASSERT_EQ(Ask(followed + "tune A 10136000"), "ok");
        ASSERT_EQ(Ask(other + "dial A 7074000"), "ok");
        // That something does not happen cannot be polled for, so this waits a fixed second before
        // comparing.
        Sleep(1000);
        EXPECT_TRUE(panel->Capture().SameIn(before, Label2)) << "the other rig's event refreshed the readout";
        ASSERT_EQ(Ask(followed + "dial A 3573000"), "ok");
        EXPECT_TRUE(Eventually([&] { return !panel->Capture().SameIn(before, Label2); }))
            << "the followed rig's dial did not move the readout";

        ASSERT_EQ(Ask("clear"), "ok");
        // Each rig has its own list of writes, and both are checked after the click.
        ASSERT_EQ(Ask("rig 2 clear"), "ok");
        panel->Click(244, 64); // Button11, +1 kHz
        EXPECT_TRUE(Eventually([&] { return RigWrites(rig).size() >= 5; }))
            << "writes: " << Ask(followed + "writes");
        // 3574000 is the 3573000 just dialled plus Button11's 1000.
        EXPECT_THAT(RigWrites(rig),
                    ElementsAre("Vfo 4096", "Mode 8388608", "FreqB 3574000", "Vfo 2048", "Split 32768"));
        // 3 - rig names the other one: 1 for 2, and 2 for 1.
        EXPECT_THAT(RigWrites(3 - rig), ::testing::IsEmpty());
        panel->Close();
    }
}

TEST_F(TarvexWindowsTest, TheMenuSwitchesToRig2AndTheChoiceIsKept) {
    ASSERT_EQ(RunFakeOmniRig(L""), 0u);
    auto panel = StartShowingReadout(Program());
    ASSERT_TRUE(panel);
    panel->Click(150, 27, true); // bare background
    Sleep(500);
    // "Always on top", "OmniRig settings", "Settings", then "Follow Rig 2".
    panel->Keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    // Lets the switch finish before the reference capture, so that a redraw caused by the switch
    // itself is not taken for rig 2's dial change.
    Sleep(500);
    const PanelImage before = panel->Capture();
    ASSERT_EQ(Ask("rig 2 dial A 3573000"), "ok");
    EXPECT_TRUE(Eventually([&] { return !panel->Capture().SameIn(before, Label2); }))
        << "rig 2's dial did not move the readout";
    // The file is read after the program has ended, so a choice saved on exit is found as well.
    panel->Close();
    EXPECT_THAT(ReadFile(BesideThisProgram(L"RuzUzivezi.ini")), HasSubstr("Rig=2"));
}

// The per-user installer puts the program under %LOCALAPPDATA%, which holds the user's name.
TEST_F(TarvexWindowsTest, KeepsItsSettingsBesideItselfInAFolderNamedInSeveralScripts) {
    const std::filesystem::path folder = BesideThisProgram(SeveralScriptsFolderName);
    // Clears what an interrupted run may have left: copy_file fails when its target already
    // exists.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Program(), folder / L"tarvex.exe");
    ExpectSettingsKeptBesideTheProgram(folder / L"tarvex.exe");
    // Reached even when an ASSERT inside the helper fails, since that returns from the helper
    // alone.
    std::filesystem::remove_all(folder);
}

TEST_F(TarvexWindowsTest, WithoutARegisteredServerItSaysSoAndEnds) {
    ASSERT_EQ(RunFakeOmniRig(L"/UnregServer"), 0u);
    // Started directly, because StartShowingReadout() would wait for a panel and record a failure,
    // and no panel is expected here.
    RunningPanel panel(Program());
    HWND box = panel.OtherWindow();
    ASSERT_NE(box, nullptr) << "no message box";
    // Keys go to the window with the focus, so the box has to be in front before Ctrl+C and
    // Return.
    SetForegroundWindow(box);
    Sleep(300);
    // A message box copies its text with Ctrl+C.
    panel.Keys({'C'}, true);
    EXPECT_TRUE(Eventually([] {
        return ClipboardText().find("OmniRig is not installed") != std::string::npos;
    })) << "clipboard: "
        << ClipboardText();
    panel.Keys({VK_RETURN});
    // Checks that the program ends within the wait, whatever its exit code.
    EXPECT_TRUE(panel.WaitForExit(10s).has_value());
    // Registration happens once per suite, so the tests that run after this one depend on its
    // being restored.
    ASSERT_EQ(RunFakeOmniRig(L"/RegServer"), 0u);
}

} // namespace
} // namespace tarvex::test
