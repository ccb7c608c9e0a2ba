// The COM client against the out-of-process fake OmniRig: calls, byte arrays and events cross a process
// boundary through the registered type library, and events arrive through this thread's message loop.

#include "control/PanelActions.h"
#include "rig/OmniRig_TLB.h"
#include "rig/ParamCodes.h"
#include "rig/RigError.h"
#include "rig/com/OmniRigComProvider.h"
#include "tests/windows/FakeOmniRigProcess.h"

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
using test::Ask;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string Text(const RigVariant& value) {
    const VariantArray* array = value.Array();
    return array ? std::string(array->data.begin(), array->data.end()) : "<not an array>";
}

class OmniRigServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::StopFakeOmniRig();
        ASSERT_EQ(test::RunFakeOmniRig(L"/RegServer"), 0u);
    }
    static void TearDownTestSuite() { test::StopFakeOmniRig(); }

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
        test::StopFakeOmniRig();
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
        test::StopFakeOmniRig();
        if (running) {
            ASSERT_EQ(test::RunFakeOmniRig(L""), 0u);
            ASSERT_EQ(Ask("dial A 7074000"), "ok");
        }
        TOmniRigX link(std::make_shared<OmniRigComProvider>());
        link.Connect();
        EXPECT_EQ(link.Rig()->FreqA(), running ? 7074000 : 14074000);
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
    EXPECT_EQ(link_.Rig()->FreqB(), 14080500);

    ASSERT_EQ(Ask("split on"), "ok");
    ASSERT_TRUE(PumpUntil([this] { return paramsChanges_.size() >= 2; }));
    EXPECT_EQ(link_.Rig()->Vfo(), PM_VFOAB);
    EXPECT_EQ(link_.Rig()->Split(), PM_SPLITON);

    ASSERT_EQ(Ask("status"), "ok");
    ASSERT_TRUE(PumpUntil([this] { return !statusChanges_.empty(); }));
    EXPECT_EQ(statusChanges_.front(), 1);
}

TEST_F(OmniRigServerTest, WritesArriveInTheOrderTheCommandsMakeThem) {
    link_.Connect();
    RigSettings settings;
    TuneStep(link_, settings, 1000);
    EXPECT_THAT(test::FakeOmniRigWrites(),
                ElementsAre("Vfo 4096", "Mode 8388608", "FreqB 14075000", "Vfo 2048", "Split 32768"));
    // Each write is passed to the radio; its effect comes back as an event.
    ASSERT_TRUE(PumpUntil([this] { return !paramsChanges_.empty(); }));
    EXPECT_EQ(link_.Rig()->Vfo(), PM_VFOAB);

    ASSERT_EQ(Ask("clear"), "ok");
    link_.DefaultInterface()->SetDialogVisible(true);
    EXPECT_THAT(test::FakeOmniRigWrites(), ElementsAre("DialogVisible -1"));
}

TEST_F(OmniRigServerTest, OnlyTheFollowedRigIsReadAndWritten) {
    link_.Connect();
    ASSERT_EQ(Ask("rig 2 dial A 7074000"), "ok");
    ASSERT_TRUE(PumpUntil([this] { return !paramsChanges_.empty(); }));
    EXPECT_EQ(paramsChanges_.front(), 2);
    for (const int rig : {1, 2}) {
        SCOPED_TRACE("following rig " + std::to_string(rig));
        link_.FollowRig(rig);
        ASSERT_EQ(Ask("clear"), "ok");
        ASSERT_EQ(Ask("rig 2 clear"), "ok");
        const std::int32_t freqA = rig == 1 ? 14074000 : 7074000;
        EXPECT_EQ(link_.Rig()->FreqA(), freqA);
        RigSettings settings;
        TuneStep(link_, settings, 1000);
        EXPECT_THAT(test::FakeOmniRigWrites(rig),
                    ElementsAre("Vfo 4096", "Mode 8388608", "FreqB " + std::to_string(freqA + 1000),
                                "Vfo 2048", "Split 32768"));
        EXPECT_THAT(test::FakeOmniRigWrites(3 - rig), ::testing::IsEmpty());
    }
}

TEST_F(OmniRigServerTest, CustomCommandsAndRepliesCrossAsByteArrays) {
    link_.Connect();
    ASSERT_EQ(Ask("power 50"), "ok");
    const auto send = [this](const std::string& command) {
        link_.Rig()->SendCustomCommand(RigVariant::ByteArray(command), 9, RigVariant::ByteArray(";"));
    };
    send("EX048;");
    send("EX048080;");
    send("EX048;");
    send("");
    ASSERT_TRUE(PumpUntil([this] { return replies_.size() >= 4; }));
    EXPECT_THAT(replies_,
                ElementsAre("1 EX048; -> EX048050;", "1 EX048080; -> ", "1 EX048; -> EX048080;", "1  -> ?;"));
    EXPECT_THAT(test::FakeOmniRigWrites(),
                ElementsAre("SendCustomCommand EX048;|9|;", "SendCustomCommand EX048080;|9|;",
                            "SendCustomCommand EX048;|9|;", "SendCustomCommand |9|;"));
}

TEST_F(OmniRigServerTest, AnUnregisteredServerFailsConnect) {
    test::StopFakeOmniRig();
    ASSERT_EQ(test::RunFakeOmniRig(L"/UnregServer"), 0u);
    TOmniRigX link(std::make_shared<OmniRigComProvider>());
    try {
        link.Connect();
        ADD_FAILURE() << "Connect succeeded without a registered server";
    } catch (const RigError& error) {
        EXPECT_THAT(error.what(), HasSubstr("Starting OmniRig failed"));
    }
    ASSERT_EQ(test::RunFakeOmniRig(L"/RegServer"), 0u);
}

} // namespace
} // namespace tarvex
