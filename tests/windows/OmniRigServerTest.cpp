// The COM client against the out-of-process fake OmniRig: calls, byte arrays and events cross a process
// boundary through the registered type library, and events arrive through this thread's message loop.

#include "control/PanelActions.h"
#include "rig/OmniRig_TLB.h"
#include "rig/ParamCodes.h"
#include "rig/RigError.h"
#include "rig/com/OmniRigComProvider.h"
#include "tests/windows/FakeOmniRigProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using test::Ask;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// An empty array gives empty text, while a value that is no array gives a marker, so the two stay
// distinct in the recorded replies.
std::string Text(const RigVariant& value) {
    const VariantArray* array = value.Array();
    return array ? std::string(array->data.begin(), array->data.end()) : "<not an array>";
}

// Runs this thread's message loop, which delivers the server's events, until done() or the time is up.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                  static_cast<DWORD>(std::min<long long>(left.count(), 10)), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

// Another client of the server beside the panel, as a logger would be: its own connection on its own thread
// (and so its own apartment), reading rig 1's Vfo every 2 ms. It keeps the receiving VFO ('A' or 'B') of
// each read that differs from the one before.
class ReceivingVfoWatcher {
public:
    ReceivingVfoWatcher() : thread_([this] { Watch(); }) {}
    ~ReceivingVfoWatcher() {
        stop_ = true;
        thread_.join();
    }
    ReceivingVfoWatcher(const ReceivingVfoWatcher&) = delete;
    ReceivingVfoWatcher& operator=(const ReceivingVfoWatcher&) = delete;

    // Waits until a read begun after this call has been answered.
    bool ReadAfterNow() {
        const unsigned from = reads_;
        return PumpUntil([&] { return reads_ >= from + 2 || !Failure().empty(); }) && Failure().empty();
    }
    // The receiving VFO of each change seen; the first is the one seen first.
    std::string Changes() {
        const std::lock_guard lock(mutex_);
        return changes_;
    }
    std::string Failure() {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    void Watch() {
        try {
            TOmniRigX link(std::make_shared<OmniRigComProvider>());
            link.Connect();
            while (!stop_) {
                const std::int32_t vfo = link.Rig()->Vfo();
                const char receiving = vfo == PM_VFOAA || vfo == PM_VFOAB   ? 'A'
                                       : vfo == PM_VFOBA || vfo == PM_VFOBB ? 'B'
                                                                            : '?';
                {
                    const std::lock_guard lock(mutex_);
                    if (changes_.empty() || changes_.back() != receiving)
                        changes_ += receiving;
                }
                ++reads_;
                PumpUntil([] { return false; }, 2ms);
            }
            link.Detach();
        } catch (const RigError& error) {
            const std::lock_guard lock(mutex_);
            failure_ = error.what();
        }
    }

    std::atomic<bool> stop_ = false;
    std::atomic<unsigned> reads_ = 0;
    std::mutex mutex_;
    std::string changes_;
    std::string failure_;
    std::thread thread_;
};

class OmniRigServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A server left running from before would answer in place of a new one.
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
        // Detaching comes first, while the server is still there to take the unsubscription. The
        // record lists are also destroyed before link_, so no event may arrive after this body.
        link_.Detach();
        test::StopFakeOmniRig();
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
            // The dial is moved away from the starting 14074000, so the frequency read below shows
            // which server the link reached.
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
    // The command goes through the pipe, not through COM, so its answer does not mean that the
    // event has been delivered; that takes the message loop.
    ASSERT_TRUE(PumpUntil([this] { return !paramsChanges_.empty(); }));
    EXPECT_EQ(paramsChanges_.front(), 1);
    EXPECT_EQ(link_.Rig()->FreqB(), 14080500);

    ASSERT_EQ(Ask("split on"), "ok");
    // The list is not cleared in between, so the split change shows as a further entry.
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
    // The step of 1000 is added to the starting 14074000. VFO B (4096) is selected before the mode
    // and frequency are written, and split (32768) is switched on last, after the VFO has been
    // changed again.
    EXPECT_THAT(test::FakeOmniRigWrites(),
                ElementsAre("Vfo 4096", "Mode 8388608", "FreqB 14075000", "Vfo 2048", "Split 32768"));
    // Each write is passed to the radio; its effect comes back as an event.
    ASSERT_TRUE(PumpUntil([this] { return !paramsChanges_.empty(); }));
    EXPECT_EQ(link_.Rig()->Vfo(), PM_VFOAB);

    // Empties the record so that the next check sees the dialog write alone.
    ASSERT_EQ(Ask("clear"), "ok");
    link_.DefaultInterface()->SetDialogVisible(true);
    EXPECT_THAT(test::FakeOmniRigWrites(), ElementsAre("DialogVisible -1"));
}

TEST_F(OmniRigServerTest, OnlyTheFollowedRigIsReadAndWritten) {
    link_.Connect();
    ASSERT_EQ(Ask("rig 2 dial A 7074000"), "ok");
    ASSERT_TRUE(PumpUntil([this] { return !paramsChanges_.empty(); }));
    // Change events carry their own rig number and reach the handler even for rig 2, which the
    // link has not been told to follow yet.
    EXPECT_EQ(paramsChanges_.front(), 2);
    for (const int rig : {1, 2}) {
        SCOPED_TRACE("following rig " + std::to_string(rig));
        link_.FollowRig(rig);
        // Both records are cleared, since the previous pass left its writes in the other rig's
        // record.
        ASSERT_EQ(Ask("clear"), "ok");
        ASSERT_EQ(Ask("rig 2 clear"), "ok");
        const std::int32_t freqA = rig == 1 ? 14074000 : 7074000;
        EXPECT_EQ(link_.Rig()->FreqA(), freqA);
        RigSettings settings;
        TuneStep(link_, settings, 1000);
        // For rig 2 the expected frequency is 7074000 + 1000 = 7075000.
        EXPECT_THAT(test::FakeOmniRigWrites(rig),
                    ElementsAre("Vfo 4096", "Mode 8388608", "FreqB " + std::to_string(freqA + 1000),
                                "Vfo 2048", "Split 32768"));
        // The other rig must have received nothing; an empty answer from the server becomes an
        // empty list.
        EXPECT_THAT(test::FakeOmniRigWrites(3 - rig), ::testing::IsEmpty());
    }
}

// OmniRig takes a VFO's mode only while that VFO is selected, so a step that opens a split or moves the
// transmit VFO selects it and the receiving one again: another client may see that switch while the step
// runs, and nothing else. Each step makes exactly that pair of VFO writes and leaves the receiving VFO
// selected; a click on a frequency makes one VFO change, to its VFO; the split button none.
TEST_F(OmniRigServerTest, AnotherClientSeesOnlyTheVfoChangesThePanelMeans) {
    link_.Connect();
    ReceivingVfoWatcher watcher;
    ASSERT_TRUE(watcher.ReadAfterNow()) << watcher.Failure();
    // The fake's split reads as written from either VFO: from VFO B too the first step opens a split and
    // the others move VFO A.
    RigSettings settings;
    settings.Inverted = false;
    // Runs the panel's command on a cleared write record and returns the VFO writes it made; the watcher
    // has read the VFO since.
    const auto vfoWrites = [&](const std::function<void()>& command) {
        EXPECT_EQ(Ask("clear"), "ok");
        command();
        std::vector<std::string> writes = test::FakeOmniRigWrites();
        std::erase_if(writes, [](const std::string& write) { return !write.starts_with("Vfo "); });
        EXPECT_TRUE(watcher.ReadAfterNow()) << watcher.Failure();
        return writes;
    };
    const auto stepSixteenTimes = [&](char receiving) {
        const std::string there = receiving == 'A' ? "Vfo 4096" : "Vfo 2048";
        const std::string back = receiving == 'A' ? "Vfo 2048" : "Vfo 4096";
        const std::size_t seen = watcher.Changes().size();
        for (int step = 1; step <= 16; ++step) {
            SCOPED_TRACE("from VFO " + std::string(1, receiving) + ", step " + std::to_string(step));
            EXPECT_THAT(vfoWrites([&] { TuneStep(link_, settings, 1000); }), ElementsAre(there, back));
            EXPECT_EQ(watcher.Changes().back(), receiving);
        }
        // What the watcher saw: the receiving VFO, and the other one at most once a step.
        const std::string changes = watcher.Changes().substr(seen - 1);
        EXPECT_EQ(changes.find_first_not_of("AB"), std::string::npos) << changes;
        EXPECT_LE(std::count(changes.begin(), changes.end(), receiving == 'A' ? 'B' : 'A'), 16) << changes;
    };

    stepSixteenTimes('A');
    EXPECT_EQ(link_.Rig()->FreqB(), 14074000 + 16000);
    const std::size_t beforeSplit = watcher.Changes().size();
    EXPECT_THAT(vfoWrites([&] { SendSplit(link_, settings, PM_SPLITOFF); }), ::testing::IsEmpty());
    EXPECT_EQ(watcher.Changes().size(), beforeSplit) << watcher.Changes();

    struct Click {
        std::int32_t code;
        const char* write;
        char receiving;
    };
    for (const Click click : {Click{PM_VFOB, "Vfo 4096", 'B'}, Click{PM_VFOA, "Vfo 2048", 'A'},
                              Click{PM_VFOB, "Vfo 4096", 'B'}}) {
        SCOPED_TRACE(click.write);
        const std::string before = watcher.Changes();
        EXPECT_THAT(vfoWrites([&] { SelectVfo(link_, click.code); }), ElementsAre(click.write));
        EXPECT_EQ(watcher.Changes(), before + click.receiving);
    }
    const std::int32_t receiveHz = link_.Rig()->FreqB();
    stepSixteenTimes('B');
    EXPECT_EQ(link_.Rig()->FreqA(), receiveHz + 16000);
    EXPECT_EQ(watcher.Failure(), "");
}

TEST_F(OmniRigServerTest, CustomCommandsAndRepliesCrossAsByteArrays) {
    link_.Connect();
    ASSERT_EQ(Ask("power 50"), "ok");
    const auto send = [this](const std::string& command) {
        link_.Rig()->SendCustomCommand(RigVariant::ByteArray(command), 9, RigVariant::ByteArray(";"));
    };
    // The first command reads the power set above and gets EX048050; back. The second sets 80 and
    // has an empty reply, the third reads the new value, and the empty command is answered with
    // ?;. The length 9 passed along fits EX048050; exactly.
    send("EX048;");
    send("EX048080;");
    send("EX048;");
    send("");
    // Replies come as events, so they are collected by pumping after the four commands have been
    // sent.
    ASSERT_TRUE(PumpUntil([this] { return replies_.size() >= 4; }));
    EXPECT_THAT(replies_,
                ElementsAre("1 EX048; -> EX048050;", "1 EX048080; -> ", "1 EX048; -> EX048080;", "1  -> ?;"));
    EXPECT_THAT(test::FakeOmniRigWrites(),
                ElementsAre("SendCustomCommand EX048;|9|;", "SendCustomCommand EX048080;|9|;",
                            "SendCustomCommand EX048;|9|;", "SendCustomCommand |9|;"));
}

TEST_F(OmniRigServerTest, AnUnregisteredServerFailsConnect) {
    // A running server could be taken without any registration, so it has to be gone first.
    test::StopFakeOmniRig();
    ASSERT_EQ(test::RunFakeOmniRig(L"/UnregServer"), 0u);
    TOmniRigX link(std::make_shared<OmniRigComProvider>());
    try {
        link.Connect();
        // Unlike FAIL, this does not return from the test, so the registration below is still
        // restored.
        ADD_FAILURE() << "Connect succeeded without a registered server";
    } catch (const RigError& error) {
        EXPECT_THAT(error.what(), HasSubstr("Starting OmniRig failed"));
    }
    // The suite registers the server only once at its start, so tests that run after this one need
    // it back.
    ASSERT_EQ(test::RunFakeOmniRig(L"/RegServer"), 0u);
}

} // namespace
} // namespace tarvex
