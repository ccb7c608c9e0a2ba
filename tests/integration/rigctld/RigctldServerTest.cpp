// The rigctld server against a real rigctld and the simulated radio.

#include "rig/rigctld/RigctldServer.h"

#include "control/PanelActions.h"
#include "panel/Readout.h"
#include "rig/ParamCodes.h"
#include "rig/RigError.h"
#include "rig/RigState.h"
#include "tests/integration/rigctld/LoggingProxy.h"
#include "tests/integration/rigctld/RigLinkTesting.h"
#include "tests/support/LocalPorts.h"
#include "tests/support/SimulatedRadio.h"

#include <QElapsedTimer>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iostream>

namespace tarvex::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// Generous for a loaded two-core machine; the link itself keeps far shorter pauses.
constexpr qint64 LongestAllowedStallMs = 250;

using RigctldServerTest = RigLinkTest;

TEST_F(RigctldServerTest, ChangesAtTheRadioReachEventsReadsAndTheReadout) {
    SimulatedRadio radio;
    const auto rigLink = ConnectedRigLink(radio.LinkSettings(100));
    EXPECT_EQ(rigLink->Rig1()->FreqA(), 14074000);
    EXPECT_EQ(rigLink->Rig1()->Vfo(), PM_VFOAA);
    EXPECT_EQ(rigLink->Rig1()->Split(), PM_SPLITOFF);

    events_.params.clear();
    QElapsedTimer sinceDial;
    sinceDial.start();
    radio.Dial('A', 7010000);
    ASSERT_TRUE(WaitUntil([&] { return !events_.params.empty(); }));
    const qint64 dialToEventMs = sinceDial.elapsed();
    std::cout << "dial to ParamsChange: " << dialToEventMs << " ms at a 100 ms poll\n";
    EXPECT_EQ(events_.params.front() & LinkParamFreqA, LinkParamFreqA);
    EXPECT_EQ(rigLink->Rig1()->FreqA(), 7010000);
    EXPECT_LT(dialToEventMs, 3000) << "expected within about two poll intervals";
    PanelUpdate update;
    RefreshPanel(*rigLink, RigSettings{}, update);
    EXPECT_EQ(update.label2Text, " 7.010.00");

    // This model has no CAT command for the receiving VFO (rigctld keeps it itself), so split is what the
    // operator can change at the radio.
    struct Change {
        bool splitOn;
        std::int32_t vfo;
        std::int32_t split;
    };
    for (const Change& change : {Change{true, PM_VFOAB, PM_SPLITON}, Change{false, PM_VFOAA, PM_SPLITOFF}}) {
        SCOPED_TRACE(change.splitOn ? "split on" : "split off");
        events_.params.clear();
        radio.SetSplit(change.splitOn);
        ASSERT_TRUE(WaitUntil([&] { return rigLink->Rig1()->Split() == change.split; }));
        EXPECT_EQ(rigLink->Rig1()->Vfo(), change.vfo);
        ASSERT_FALSE(events_.params.empty());
        EXPECT_EQ(events_.params.back() & (change.vfo | change.split), change.vfo | change.split);
    }
    EXPECT_EQ(events_.eventsOfOtherRigs, 0);
}

// The parameter says whether rigctld expects a VFO name in its commands, which changes the lines
// the server must send for the same calls.
class RigctldWriteOrderTest : public RigctldServerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RigctldWriteOrderTest, WritesReachRigctldInCallOrder) {
    const bool vfoArguments = GetParam();
    SimulatedRadio radio({.radio = {}, .vfoArguments = vfoArguments, .rigctldOptions = {}});
    LoggingProxy proxy(radio.Port());
    RigLinkSettings settings = radio.LinkSettings(100);
    settings.Port = proxy.Port();
    const auto rigLink = ConnectedRigLink(settings);

    // Opening a split the way the tuning buttons do, plus a write to the VFO not selected.
    const std::int32_t mode = rigLink->Rig1()->Mode();
    rigLink->Rig1()->SetVfo(PM_VFOB);
    rigLink->Rig1()->SetMode(mode);
    rigLink->Rig1()->SetFreqB(rigLink->Rig1()->FreqB() + 1000);
    rigLink->Rig1()->SetFreqA(14073000);
    rigLink->Rig1()->SetVfo(PM_VFOA);
    rigLink->Rig1()->SetSplit(PM_SPLITON);

    ASSERT_TRUE(WaitUntil(
        [&] { return rigLink->Rig1()->Vfo() == PM_VFOAB && rigLink->Rig1()->FreqA() == 14073000; }));
    EXPECT_EQ(rigLink->Rig1()->FreqB(), 14075000);
    EXPECT_EQ(rigLink->Rig1()->Split(), PM_SPLITON);
    EXPECT_EQ(rigLink->Rig1()->Mode(), mode);

    std::vector<std::string> writes;
    for (const std::string& line : proxy.ClientLines())
        if (line.size() > 2 && std::string("VMFS").find(line[1]) != std::string::npos && line[2] == ' ')
            writes.push_back(line);
    // With or without --vfo, the link names the VFO of each write (it asks for VFO arguments on its own
    // connection): the selections made around the writes to VFO B end where they began, on VFO A, and
    // rigctld's current VFO, which other clients share, never moves.
    const std::vector<std::string> expected{"+M VFOB USB 2600", "+F VFOB 14075000", "+F VFOA 14073000",
                                            "+S VFOA 1 VFOB"};
    EXPECT_THAT(writes, ElementsAreArray(expected));

    EXPECT_EQ(radio.State(),
              "freqA=14073000 freqB=14075000 vfo=A txvfo=B split=on modeA=2 modeB=2 power=050");
    const auto trace = radio.TraceCommands();
    EXPECT_THAT(trace, Contains("FB014075000;"));
    EXPECT_THAT(trace, Contains("FA014073000;"));
    EXPECT_THAT(trace, Contains("FT3;"));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutVfoArguments, RigctldWriteOrderTest, ::testing::Bool(),
                         [](const auto& instance) { return instance.param ? "VfoArguments" : "CurrentVfo"; });

TEST_F(RigctldServerTest, CustomCommandsReachTheRadioAndTheirAnswersComeBack) {
    SimulatedRadio radio;
    const auto rigLink = ConnectedRigLink(radio.LinkSettings(100));
    const auto send = [&](const std::string& command) {
        // The reply wanted is the first one added after this count, so replies of earlier calls
        // can stay in the list.
        const std::size_t before = events_.customReplies.size();
        // Nine is the length of a full answer such as "EX048050;", and ";" ends a shorter one.
        rigLink->Rig1()->SendCustomCommand(RigVariant::ByteArray(command), 9, RigVariant::ByteArray(";"));
        const bool answered = WaitUntil([&] { return events_.customReplies.size() > before; });
        EXPECT_TRUE(answered) << command;
        // On a timeout there is no element at this index; the empty pair lets the caller's
        // comparison fail where at() would throw.
        return answered ? events_.customReplies.at(before) : std::pair<std::string, std::string>();
    };

    using Exchange = std::pair<std::string, std::string>;
    EXPECT_EQ(send("EX048;"), Exchange("EX048;", "EX048050;"));
    // A set command has no answer: it comes back with an empty reply once rigctld gives up waiting.
    EXPECT_EQ(send("EX048075;"), Exchange("EX048075;", ""));
    // An empty reply does not tell whether the set worked, so the value is asked for again: 050
    // has become 075.
    EXPECT_EQ(send("EX048;"), Exchange("EX048;", "EX048075;"));
    EXPECT_EQ(radio.StateValue("power"), "075");
    // The radio's refusal has two characters, well short of nine, and is ended by its semicolon.
    EXPECT_EQ(send("ZZ;"), Exchange("ZZ;", "?;"));
    EXPECT_THAT(radio.TraceCommands(), Contains("EX048075;"));
}

TEST_F(RigctldServerTest, RawCommandsThatWouldSplitTheProtocolLineAreRefusedBeforeRigctld) {
    SimulatedRadio radio;
    LoggingProxy proxy(radio.Port());
    RigLinkSettings settings = radio.LinkSettings(100);
    settings.Port = proxy.Port();
    const auto rigLink = ConnectedRigLink(settings);

    // Each entry holds something that could end a word or line of the protocol, start an escape,
    // or fall outside printable ASCII. The one with a zero byte is given its length of 6, because
    // a plain literal would stop at that byte.
    const std::string hostile[] = {
        "EX048;\nF 7000000", "EX048;\r\n+F 7000000",    "EX048; F 7000000", "EX048;\tF\t7000000",
        "\\0x46\\0x41;",     std::string("EX0\0F;", 6), "EX048;\x7f",       "EX048;\xb0"};
    for (const std::string& command : hostile) {
        SCOPED_TRACE(command);
        // The exception comes out of the call itself, so a refused command is never reported
        // through a custom reply.
        EXPECT_THROW(
            rigLink->Rig1()->SendCustomCommand(RigVariant::ByteArray(command), 9, RigVariant::ByteArray(";")),
            RigError);
    }
    // The end byte goes into the same protocol line as the command, so it has to pass the check as
    // well.
    EXPECT_THROW(
        rigLink->Rig1()->SendCustomCommand(RigVariant::ByteArray("EX048;"), 9, RigVariant::ByteArray("\n")),
        RigError);

    // The link still works, and nothing of the refused commands reached rigctld or the radio.
    rigLink->Rig1()->SendCustomCommand(RigVariant::ByteArray("EX048;"), 9, RigVariant::ByteArray(";"));
    ASSERT_TRUE(WaitUntil([&] { return !events_.customReplies.empty(); }));
    EXPECT_EQ(events_.customReplies.front().first, "EX048;");
    for (const std::string& line : proxy.ClientLines()) {
        EXPECT_THAT(line, Not(HasSubstr("7000000")));
        EXPECT_THAT(line, Not(HasSubstr("0x46")));
    }
    // The refused commands carried 7000000, so the starting frequency must still be there.
    EXPECT_EQ(radio.StateValue("freqA"), "14074000");
    for (const std::string& command : radio.TraceCommands()) {
        EXPECT_THAT(command, Not(HasSubstr("7000000")));
        EXPECT_THAT(command, Not(HasSubstr("\\x"))) << "a byte outside printable ASCII reached the radio";
    }
}

// A rigctld of another Hamlib may name a mode that the server's table lacks. A step button copies the mode
// to the other VFO halfway through opening a split: the mode it cannot name is left alone, and the step
// goes on to the end.
TEST_F(RigctldServerTest, AModeTheServerCannotNameDoesNotStopAStepHalfway) {
    SimulatedRadio radio;
    radio.SetMode('A', 'C'); // rigctld: PKTUSB
    LoggingProxy proxy(radio.Port());
    // Just the reply text is changed on its way to the server; the radio and rigctld keep working
    // with the mode they know.
    proxy.RewriteReplyLines("Mode: PKTUSB", "Mode: USBD1");
    RigLinkSettings settings = radio.LinkSettings(100);
    settings.Port = proxy.Port();
    const auto rigLink = ConnectedRigLink(settings);
    // The step needs a mode that has already been read. More than 20 lines stand for the opening
    // exchange and at least one poll round after it.
    ASSERT_TRUE(WaitUntil([&] { return proxy.ClientLines().size() > 20; })) << "no poll round read the mode";
    // Taken before the step, as the value that must survive it.
    const std::string modeB = radio.StateValue("modeB");

    // With VFO A on 14074000, a step of 1000 leaves A where it is and opens a split with VFO B on
    // 14075000.
    EXPECT_NO_THROW(TuneStep(*rigLink, RigSettings{}, 1000));
    ASSERT_TRUE(WaitUntil([&] { return radio.StateValue("split") == "on"; })) << radio.State();
    EXPECT_EQ(radio.StateValue("freqB"), "14075000");
    // The step selects VFO B on its way; ending on A shows that it ran past the mode it could not
    // copy.
    EXPECT_EQ(radio.StateValue("vfo"), "A");
    EXPECT_EQ(radio.StateValue("modeB"), modeB) << "VFO B's mode was changed";
}

TEST_F(RigctldServerTest, LinkSurvivesRigctldRestartsAndSilentRadiosWithoutStallingTheEventLoop) {
    SimulatedRadio radio;
    const auto rigLink = ConnectedRigLink(radio.LinkSettings(100));
    // Measures the pauses between turns of the event loop, which the link shares with the rest of
    // the program.
    EventLoopGapMeter meter;

    struct Fault {
        const char* name;
        std::function<void()> begin;
        std::function<void()> end;
    };
    const Fault faults[] = {
        {"rigctld killed and restarted", [&] { radio.KillRigctld(); }, [&] { radio.StartRigctld(); }},
        {"radio silent", [&] { radio.SetSilent(true); }, [&] { radio.SetSilent(false); }},
    };
    int hz = 7000000;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Counted before the fault begins, so that a status change arriving right away is not
        // missed.
        const int statusBefore = events_.statusChanges;
        const std::int32_t freqBefore = rigLink->Rig1()->FreqA();
        // Killing or starting a process may block this thread; that time belongs to the test and
        // not to the link, so it is left out of the measurement.
        meter.Excluding(fault.begin);
        // rigctld may drop the link more than once on its own: what counts is where it ends.
        ASSERT_TRUE(WaitUntil([&] { return events_.statusChanges > statusBefore && !events_.LinkUp(); }))
            << "link never went down";
        EXPECT_EQ(rigLink->Rig1()->FreqA(), freqBefore) << "last values are kept";
        // A write must fail at once while the link is down, and not be kept for later: 7000000
        // must not turn up after the reconnect.
        try {
            rigLink->Rig1()->SetFreqA(7000000);
            ADD_FAILURE() << "a write on a link that is down was accepted";
        } catch (const RigError& error) {
            EXPECT_THAT(error.what(), HasSubstr("link is down"));
        }

        hz += 10000;
        meter.Excluding([&] {
            // The dial moves before the fault ends, to 7010000 in the first case and 7020000 in
            // the second. The link still holds the old value, so seeing the new one proves a fresh
            // read.
            radio.Dial('A', hz);
            fault.end();
        });
        ASSERT_TRUE(
            WaitUntil([&] { return events_.statusChanges >= statusBefore + 2 && events_.LinkUp(); }, 30s))
            << "link never came back";
        EXPECT_TRUE(WaitUntil([&] { return rigLink->Rig1()->FreqA() == hz; }));
        std::cout << fault.name << ": longest event-loop pause " << meter.LongestMs() << " ms\n";
        EXPECT_LT(meter.LongestMs(), LongestAllowedStallMs);
    }
}

TEST_F(RigctldServerTest, SlowRadioKeepsTheLinkUp) {
    SimulatedRadio radio;
    const auto rigLink = ConnectedRigLink(radio.LinkSettings(100));
    const int statusBefore = events_.statusChanges;
    // Each reply now takes longer than the 100 ms poll interval, so rounds fall behind schedule
    // and this must not count as a dead link.
    radio.SetReplyDelay(150);
    radio.Dial('B', 21074000);
    EXPECT_TRUE(WaitUntil([&] { return rigLink->Rig1()->FreqB() == 21074000; }));
    // An equal count also rules out a short drop followed by a reconnect, which looking at the
    // final state would miss.
    EXPECT_EQ(events_.statusChanges, statusBefore) << "the link went down";
}

TEST_F(RigctldServerTest, UnreachableRigctldIsReportedByItsAddress) {
    EnsureApplication();
    RigLinkSettings settings;
    settings.Port = FreePort();
    // Built by hand because the test is about Connect() itself, which has to throw here.
    TOmniRigX rigLink(std::make_shared<RigctldServerProvider>(settings));
    try {
        rigLink.Connect();
        FAIL() << "connected to nothing";
    } catch (const RigError& error) {
        EXPECT_EQ(error.what(), "rigctld is not reachable at 127.0.0.1:" + std::to_string(settings.Port));
    }
}

TEST_F(RigctldServerTest, StartsWhenRigctldDropsTheFirstConnections) {
    SimulatedRadio radio;
    LoggingProxy proxy(radio.Port());
    // Set before the link connects, so that the first two attempts are the ones cut off.
    proxy.DropClients(2);
    RigLinkSettings settings = radio.LinkSettings(100);
    settings.Port = proxy.Port();
    const auto rigLink = ConnectedRigLink(settings);
    EXPECT_EQ(rigLink->Rig1()->FreqA(), 14074000);
    const auto lines = proxy.ClientLines();
    // Two dropped by the proxy, then the one that stayed; rigctld may drop one more by itself.
    EXPECT_GE(std::count(lines.begin(), lines.end(), "+\\chk_vfo"), 3);
}

TEST_F(RigctldServerTest, ReconnectMovesTheLinkToNewSettings) {
    SimulatedRadio first;
    SimulatedRadio second;
    second.Dial('A', 3573000);
    const auto rigLink = ConnectedRigLink(first.LinkSettings(100));
    int dialogRequests = 0;
    provider_->OnDialogRequested = [&] { ++dialogRequests; };
    // The request reaches the provider's callback within the call, so it can be checked without
    // turning the event loop.
    rigLink->DefaultInterface()->SetDialogVisible(true);
    EXPECT_EQ(dialogRequests, 1);

    provider_->Reconnect(second.LinkSettings(100));
    // The first connection counted as one change; going down and coming up again make three.
    ASSERT_TRUE(WaitUntil([&] { return events_.statusChanges >= 3 && events_.LinkUp(); }))
        << "expected down, then up";
    // Only the second radio is on 3.573 MHz.
    EXPECT_TRUE(WaitUntil([&] { return rigLink->Rig1()->FreqA() == 3573000; }));
}

// The old daemon ends while it is asked to take its cache back, as the program's own does when new settings
// replace it: the link moves on at once, not after a request's timeout (5 s).
TEST_F(RigctldServerTest, ReconnectDoesNotWaitForADaemonThatHasEnded) {
    SimulatedRadio first;
    SimulatedRadio second;
    second.Dial('A', 3573000);
    const auto rigLink = ConnectedRigLink(first.LinkSettings(100));
    // Killed between two turns of the event loop: the link hears of it only after the switch has begun.
    first.KillRigctld();
    QElapsedTimer sinceSwitch;
    sinceSwitch.start();
    provider_->Reconnect(second.LinkSettings(100));
    ASSERT_TRUE(WaitUntil([&] { return rigLink->Rig1()->FreqA() == 3573000; }));
    // The bound lies below the 5 s request timeout, so a link that sat out that timeout would fail
    // here.
    EXPECT_LT(sinceSwitch.elapsed(), 3000);
}

} // namespace
} // namespace tarvex::test
