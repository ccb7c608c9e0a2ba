// tarvex.exe as shipped, under Wine with a display, with Server=rigctld: against a real rigctld on this
// machine (Hamlib 4.7.2's, driving the simulated FT-991), which scripts/test-windows.sh starts and names in
// TARVEX_RIGCTLD_PORT. Wine's sockets are the host's, so 127.0.0.1 is the host's loopback.

#include "tests/windows/FakeOmniRigProcess.h"
#include "tests/windows/gui/PanelSession.h"

#include <cwchar>
#include <gtest/gtest.h>
#include <string>

namespace tarvex::test {
namespace {

using namespace std::chrono_literals;

std::filesystem::path Program() {
    return BesideThisProgram(L"tarvex.exe");
}

// The port TARVEX_RIGCTLD_PORT names, or 0.
int RigctldPort() {
    const std::wstring text = FromEnvironment(L"TARVEX_RIGCTLD_PORT");
    wchar_t* end = nullptr;
    const long port = std::wcstol(text.c_str(), &end, 10);
    return !text.empty() && *end == L'\0' && port > 0 && port < 65536 ? static_cast<int>(port) : 0;
}

// One command to rigctld on a connection of its own, as another program on the machine would send it, and
// the first line of the answer ("RPRT 0" for a set done), or empty when none comes within 5 s. The sockets
// API is Winsock's, which <windows.h> brings.
std::string AskRigctld(int port, const std::string& command) {
    WSADATA winsock{};
    if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0)
        return {};
    std::string answer;
    const SOCKET connection = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const DWORD wait = 5000;
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
    if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string line = command + "\n";
        if (send(connection, line.data(), static_cast<int>(line.size()), 0) ==
            static_cast<int>(line.size())) {
            char byte = 0;
            while (recv(connection, &byte, 1, 0) == 1 && byte != '\n')
                answer += byte;
        }
    }
    closesocket(connection);
    WSACleanup();
    return answer;
}

// Waits until the frequency readout has stood still for a second, then returns the panel as it stands.
PanelImage SteadyReadout(RunningPanel& panel) {
    PanelImage last = panel.Capture();
    Eventually([&] {
        Sleep(1000);
        PanelImage now = panel.Capture();
        const bool same = now.SameIn(last, Label2);
        last = std::move(now);
        return same;
    });
    return last;
}

class RigctldWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(port, 0)
            << "TARVEX_RIGCTLD_PORT names no rigctld port: scripts/test-windows.sh --gui starts "
               "one and sets it";
        ASSERT_EQ(AskRigctld(port, "F 14074000"), "RPRT 0") << "rigctld on port " << port;
        WriteSettings(BesideThisProgram(L"RuzUzivezi.ini"), false,
                      "Host=127.0.0.1\r\nPort=" + std::to_string(port) + "\r\n", "rigctld");
    }

    const int port = RigctldPort();
};

TEST_F(RigctldWindowsTest, ShowsTheRadiosFrequencyAndFollowsAChangeMadeThroughRigctld) {
    RunningPanel panel(Program());
    ASSERT_TRUE(ShowsReadout(panel));
    const PanelImage at14074 = SteadyReadout(panel);

    ASSERT_EQ(AskRigctld(port, "F 7074000"), "RPRT 0");
    ASSERT_TRUE(Eventually([&] { return !panel.Capture().SameIn(at14074, Label2); })) << "the readout stayed";
    const PanelImage at7074 = SteadyReadout(panel);

    // Back on the first frequency the panel shows what it showed there: the pixels follow the radio's
    // frequency, not a placeholder or a half-drawn readout.
    ASSERT_EQ(AskRigctld(port, "F 14074000"), "RPRT 0");
    EXPECT_TRUE(Eventually([&] { return panel.Capture().SameIn(at14074, Label2); }))
        << "the readout did not come back to 14.074 MHz";
    panel.Close();
    EXPECT_EQ(panel.WaitForExit(1s), 0u);

    // A panel started on 7.074 MHz shows it as the one that followed the change did.
    ASSERT_EQ(AskRigctld(port, "F 7074000"), "RPRT 0");
    RunningPanel again(Program());
    ASSERT_TRUE(ShowsReadout(again));
    EXPECT_TRUE(Eventually([&] { return again.Capture().SameIn(at7074, Label2); }))
        << "a new panel shows 7.074 MHz otherwise";
}

// The power comes back as a raw CAT reply, which rigctld 4.6 and later end with a NUL byte.
TEST_F(RigctldWindowsTest, ReadsTheRadiosPower) {
    RunningPanel panel(Program());
    ASSERT_TRUE(ShowsReadout(panel));
    // The simulated radio reports 50 W, in the segment 40 .. 60 W of the buttons: 6426 of 10000.
    int end = 0;
    EXPECT_TRUE(Eventually([&] {
        const PanelImage image = panel.Capture();
        end = BarEnd(image, image.At(ProgressBar1.width - 4, 4));
        return end > 150 && end < 215;
    })) << "bar at "
        << end;
}

} // namespace
} // namespace tarvex::test
