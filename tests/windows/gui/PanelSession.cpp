/*
 * Prepares the settings file, starts the program against the fake server and judges from captured
 * pixels whether the panel shows a radio. StartShowingReadout() builds on ShowsReadout(), and the
 * settings check runs it twice over the same file. Failures are recorded where they are noticed
 * and returned as false or null, so callers still have to stop on them.
 */
#include "tests/windows/gui/PanelSession.h"

#include "tests/support/Files.h"
#include "tests/windows/FakeOmniRigProcess.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvex::test {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

void WriteSettings(const std::filesystem::path& file, bool inverted, const std::string& more,
                   const std::string& server) {
    // Replaces the file's whole content. `more` comes straight after the [RigLink] keys, so a bare
    // "Rig=2" lands in that section, while "[Operator]" opens its own.
    std::ofstream ini(file, std::ios::trunc);
    ini << "[PowerCMD]\r\nSetHeader=EX048\r\nGetHeader=EX048\r\nTerminator=;\r\nStrLen=9\r\n"
        << "[Split]\r\nInverted=" << (inverted ? 1 : 0) << "\r\n"
        << "[PowerButtons]\r\nPButton1=5\r\nPButton2=10\r\nPButton3=20\r\nPButton4=40\r\nPButton5=60\r\n"
        << "PButton6=80\r\nPButton7=100\r\n"
        << "[Position]\r\nLeft=100\r\nTop=100\r\nOnTop=0\r\n"
        << "[RigLink]\r\nServer=" << server << "\r\n"
        << more;
}

bool ShowsReadout(RunningPanel& panel) {
    if (!panel.Panel()) {
        ADD_FAILURE() << "no panel window";
        return false;
    }
    if (!Eventually([&] {
            const PanelImage image = panel.Capture();
            return image.Count(Label3, Lime) > 5 && image.Count(Label8, Red) > 5 &&
                   image.Count(Label1, Lime) > 5;
        })) {
        // A fresh capture for the message, so its counts may differ from those of the last check.
        // Counts print in decimal, the colours after std::hex in hexadecimal.
        const PanelImage image = panel.Capture();
        ADD_FAILURE() << "no readout: VFO-A lime " << image.Count(Label3, Lime) << ", VFO-B red "
                      << image.Count(Label8, Red) << ", SPLIT lime " << image.Count(Label1, Lime) << std::hex
                      << ", background " << image.At(150, 27) << ", VFO-A at " << image.At(10, 49);
        return false;
    }
    return true;
}

// The order matters: the server is told to report its status only once it counts one subscriber.
// On each failure the local pointer goes out of scope, which also ends the program.
std::unique_ptr<RunningPanel> StartShowingReadout(const std::filesystem::path& program) {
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
    if (!ShowsReadout(*panel))
        return nullptr;
    return panel;
}

int BarEnd(const PanelImage& image, std::uint32_t empty) {
    int end = 0;
    // Columns 2 .. 277 for a bar 281 wide. Callers sample the groove's colour at column 277. The
    // last differing column wins, and 0 means that none differs.
    for (int x = 2; x < ProgressBar1.width - 3; ++x)
        if (image.At(x, 4) != empty)
            end = x;
    return end;
}

std::wstring FromEnvironment(const wchar_t* name) {
    std::wstring value(32767, L'\0');
    // The call returns the length without the NUL, or 0 for an unset variable, so the buffer
    // shrinks to the text.
    value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
    return value;
}

void ExpectSettingsKeptBesideTheProgram(const std::filesystem::path& program) {
    const std::filesystem::path settings = program.parent_path() / L"RuzUzivezi.ini";
    // Starts with inversion on, so "Inverted=0" below can only come from the change made in the
    // dialog.
    WriteSettings(settings, true, "[Operator]\r\nCall=OK1ABC\r\n");
    StopFakeOmniRig();
    ASSERT_EQ(RunFakeOmniRig(L""), 0u);

    // The second run changes nothing: it has to load and save again what the first one left.
    for (const bool change : {true, false}) {
        SCOPED_TRACE(change ? "first run: split inversion turned off in the settings dialog" : "second run");
        auto panel = StartShowingReadout(program);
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
        // Read after the program has ended, when its last write to the file is done.
        const std::string saved = ReadFile(settings);
        EXPECT_THAT(saved, HasSubstr("Inverted=0"));
        EXPECT_THAT(saved, HasSubstr("Call=OK1ABC"));
    }
    StopFakeOmniRig();
}

} // namespace tarvex::test
