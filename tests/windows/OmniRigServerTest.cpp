// The COM client against the out-of-process fake OmniRig: calls, byte arrays and events cross a process
// boundary through the registered type library, and events arrive through this thread's message loop.

#include "control/RigCommands.h"
#include "rig/OmniRig_TLB.h"
#include "rig/ParamCodes.h"
#include "rig/RigError.h"
#include "rig/com/OmniRigComProvider.h"
#include "tests/windows/FakeOmniRigPipe.h"

#include <chrono>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::wstring BesideThisProgram(const wchar_t* name) {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

// Runs the fake server with an option and returns its exit code, or leaves it running (no option).
DWORD RunServer(const std::wstring& option, bool wait) {
    std::wstring commandLine = L"\"" + BesideThisProgram(L"FakeOmniRig.exe") + L"\" " + option;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return GetLastError();
    DWORD exitCode = 0;
    if (wait) {
        WaitForSingleObject(process.hProcess, 30000);
        GetExitCodeProcess(process.hProcess, &exitCode);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

std::string Ask(const std::string& command) {
    const auto answer = test::AskFakeOmniRig(command);
    return answer ? *answer : "<no fake server answers>";
}

// Ends a running fake server and waits until its pipe is gone.
void StopServer() {
    if (!test::AskFakeOmniRig("quit", 200ms))
        return;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (test::AskFakeOmniRig("sinks", 100ms) && std::chrono::steady_clock::now() < deadline)
        Sleep(50);
}

std::vector<std::string> Writes() {
    std::vector<std::string> writes;
    const std::string all = Ask("writes");
    for (std::size_t start = 0; !all.empty() && start <= all.size();) {
        const std::size_t end = std::min(all.find('\t', start), all.size());
        writes.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return writes;
}

std::string Text(const RigVariant& value) {
    const VariantArray* array = value.Array();
    return array ? std::string(array->data.begin(), array->data.end()) : "<not an array>";
}

class OmniRigServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        StopServer();
        ASSERT_EQ(RunServer(L"/RegServer", true), 0u);
    }
    static void TearDownTestSuite() { StopServer(); }

    OmniRigServerTest() {
        link_.OnParamsChange = [this](TOmniRigX&, std::int32_t rigNumber, std::int32_t) {
            paramsChanges_.push_back(rigNumber);
        };
        link_.OnStatusChange = [this](TOmniRigX&, std::int32_t rigNumber) {
            statusChanges_.push_back(rigNumber);
        };
        link_.OnCustomReply = [this](TOmniRigX&, std::int32_t rigNumber, const RigVariant& command,
                                     const RigVariant& reply) {
            replies_.push_back(std::to_string(rigNumber) + " " + Text(command) + " -> " + Text(reply));
        };
    }
    ~OmniRigServerTest() override {
        link_.Detach();
        StopServer();
    }

    // Runs this thread's message loop, which delivers the server's events, until done() or 10 s.
    static bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        return true;
    }

    TOmniRigX link_{std::make_shared<OmniRigComProvider>()};
    std::vector<std::int32_t> paramsChanges_;
    std::vector<std::int32_t> statusChanges_;
    std::vector<std::string> replies_;
};

TEST_F(OmniRigServerTest, ConnectStartsTheServerOnDemandOrTakesTheRunningOne) {
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "server already running" : "server started on demand");
        StopServer();
        if (running) {
            RunServer(L"", false);
            ASSERT_EQ(Ask("dial A 7074000"), "ok");
        }
        TOmniRigX link(std::make_shared<OmniRigComProvider>());
        link.Connect();
        EXPECT_EQ(link.Rig1()->FreqA(), running ? 7074000 : 14074000);
        EXPECT_EQ(Ask("sinks"), "1");
        link.Detach();
        EXPECT_EQ(Ask("sinks"), "0");
    }
}

TEST_F(OmniRigServerTest, ChangesAtTheRadioArriveAsEventsThroughTheMessageLoop) {
    link_.Connect();
    ASSERT_EQ(Ask("dial B 14080500"), "ok");
    ASSERT_TRUE(PumpUntil([this] { return !paramsChanges_.empty(); }));
    EXPECT_EQ(paramsChanges_.front(), 1);
    EXPECT_EQ(link_.Rig1()->FreqB(), 14080500);

    ASSERT_EQ(Ask("split on"), "ok");
    ASSERT_TRUE(PumpUntil([this] { return paramsChanges_.size() >= 2; }));
    EXPECT_EQ(link_.Rig1()->Vfo(), PM_VFOAB);
    EXPECT_EQ(link_.Rig1()->Split(), PM_SPLITON);

    ASSERT_EQ(Ask("status"), "ok");
    ASSERT_TRUE(PumpUntil([this] { return !statusChanges_.empty(); }));
    EXPECT_EQ(statusChanges_.front(), 1);
}

TEST_F(OmniRigServerTest, WritesArriveInTheOrderTheCommandsMakeThem) {
    link_.Connect();
    RigSettings settings;
    TuneStep(link_, settings, 1000);
    EXPECT_THAT(Writes(),
                ElementsAre("Vfo 4096", "Mode 8388608", "FreqB 14075000", "Vfo 2048", "Split 32768"));
    // Each write is passed to the radio; its effect comes back as an event.
    ASSERT_TRUE(PumpUntil([this] { return !paramsChanges_.empty(); }));
    EXPECT_EQ(link_.Rig1()->Vfo(), PM_VFOAB);

    ASSERT_EQ(Ask("clear"), "ok");
    link_.DefaultInterface()->SetDialogVisible(true);
    EXPECT_THAT(Writes(), ElementsAre("DialogVisible -1"));
}

TEST_F(OmniRigServerTest, CustomCommandsAndRepliesCrossAsByteArrays) {
    link_.Connect();
    ASSERT_EQ(Ask("power 50"), "ok");
    const auto send = [this](const std::string& command) {
        link_.Rig1()->SendCustomCommand(RigVariant::ByteArray(command), 9, RigVariant::ByteArray(";"));
    };
    send("EX048;");
    send("EX048080;");
    send("EX048;");
    send("");
    ASSERT_TRUE(PumpUntil([this] { return replies_.size() >= 4; }));
    EXPECT_THAT(replies_,
                ElementsAre("1 EX048; -> EX048050;", "1 EX048080; -> ", "1 EX048; -> EX048080;", "1  -> ?;"));
    EXPECT_THAT(Writes(), ElementsAre("SendCustomCommand EX048;|9|;", "SendCustomCommand EX048080;|9|;",
                                      "SendCustomCommand EX048;|9|;", "SendCustomCommand |9|;"));
}

TEST_F(OmniRigServerTest, AnUnregisteredServerFailsConnect) {
    StopServer();
    ASSERT_EQ(RunServer(L"/UnregServer", true), 0u);
    TOmniRigX link(std::make_shared<OmniRigComProvider>());
    try {
        link.Connect();
        ADD_FAILURE() << "Connect succeeded without a registered server";
    } catch (const RigError& error) {
        EXPECT_THAT(error.what(), HasSubstr("Starting OmniRig failed"));
    }
    ASSERT_EQ(RunServer(L"/RegServer", true), 0u);
}

} // namespace
} // namespace tarvex
