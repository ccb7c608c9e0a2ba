// The rigctld server over a slow network and beside other clients of the same rigctld: replies are never
// paired with the wrong request, and the daemon's cache is left as it was found.

#include "rig/ParamCodes.h"
#include "rig/rigctld/RigctldLink.h"
#include "rig/rigctld/RigctldServer.h"
#include "tests/integration/rigctld/LoggingProxy.h"
#include "tests/integration/rigctld/RigLinkTesting.h"
#include "tests/support/DelayRelay.h"
#include "tests/support/SimulatedRadio.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <set>

namespace tarvex::test {
namespace {

class RigctldNetworkTest : public RigLinkTest {
protected:
    // The link to the radio through the relay, once it has read VFO B at 21074000 and a mode; nothing when
    // it does not.
    std::unique_ptr<TOmniRigX> ConnectedThroughWithVfoB(SimulatedRadio& radio, const DelayRelay& relay) {
        radio.Dial('B', 21074000);
        RigLinkSettings settings = radio.LinkSettings(100);
        settings.Port = relay.Port();
        auto rigLink = ConnectedRigLink(settings);
        if (!WaitUntil([&] { return rigLink->Rig1()->FreqB() == 21074000 && rigLink->Rig1()->Mode() != 0; }))
            return nullptr;
        return rigLink;
    }
};

// Replies trickle in a byte at a time while a second client of the same rigctld sets VFO A again and again
// and reads what the link reads. Each value the link shows must be one its own request asked for: VFO B
// and the mode never change, VFO A only takes the values dialled, and the link never finds a reply it
// cannot place (which would drop it).
TEST_F(RigctldNetworkTest, RepliesSplitAtEveryByteBesideAnotherClientNeverCross) {
    SimulatedRadio radio;
    DelayRelay relay(radio.Port(), {.delayMs = 0, .byteGapMs = 1});
    const auto rigLink = ConnectedThroughWithVfoB(radio, relay);
    ASSERT_TRUE(rigLink);
    const std::int32_t mode = rigLink->Rig1()->Mode();
    const int statusChanges = events_.statusChanges;

    RigctldClient other(radio.Port());
    std::set<std::int32_t> dialled{rigLink->Rig1()->FreqA()};
    std::set<std::int32_t> seenA;
    QElapsedTimer running;
    running.start();
    for (std::int32_t hz = 14000000; running.elapsed() < 4000; hz += 1000) {
        dialled.insert(hz);
        other.Ask("+F " + std::to_string(hz), "");
        other.Ask("+\\get_vfo_info VFOB", "Freq");
        other.Ask("+m", "Mode");
        WaitUntil([] { return false; }, 20ms);
        seenA.insert(rigLink->Rig1()->FreqA());
        ASSERT_EQ(rigLink->Rig1()->FreqB(), 21074000);
        ASSERT_EQ(rigLink->Rig1()->Mode(), mode);
        ASSERT_TRUE(dialled.count(rigLink->Rig1()->FreqA())) << rigLink->Rig1()->FreqA();
    }
    EXPECT_EQ(events_.statusChanges, statusChanges) << "the link dropped: " << *provider_->LinkProblem();
    EXPECT_GT(seenA.size(), 3u) << "the link did not follow the other client's sets";
}

// Replies trickle in a byte at a time while the radio refuses the mode read (MD0;) and leaves the VFO read
// (VS;) unanswered: a missing or refused answer never moves a later answer onto another read. VFO B keeps
// its frequency, VFO A only takes the values dialled, and the link stays up.
TEST_F(RigctldNetworkTest, RepliesSplitAtEveryByteBesideReadsTheRadioDoesNotGiveNeverCross) {
    SimulatedRadio::Options options;
    options.radio = "ftdx101d";
    SimulatedRadio radio(options);
    DelayRelay relay(radio.Port(), {.delayMs = 0, .byteGapMs = 1});
    const auto rigLink = ConnectedThroughWithVfoB(radio, relay);
    ASSERT_TRUE(rigLink);
    const std::int32_t mode = rigLink->Rig1()->Mode();
    radio.Refuse("MD0");
    radio.Ignore("VS");

    std::set<std::int32_t> dialled{rigLink->Rig1()->FreqA()};
    std::set<std::int32_t> seenA;
    QElapsedTimer running;
    running.start();
    for (std::int32_t hz = 14000000; running.elapsed() < 6000; hz += 1000) {
        dialled.insert(hz);
        radio.Dial('A', hz);
        WaitUntil([] { return false; }, 100ms);
        seenA.insert(rigLink->Rig1()->FreqA());
        ASSERT_EQ(rigLink->Rig1()->FreqB(), 21074000);
        ASSERT_TRUE(dialled.count(rigLink->Rig1()->FreqA())) << rigLink->Rig1()->FreqA();
        ASSERT_EQ(provider_->LinkProblem(), std::nullopt);
    }
    EXPECT_GT(seenA.size(), 3u) << "the link did not follow the dial";
    // 4.6 reads the mode without MD0; once it is refused; where the read fails, the mode is not known.
    if (rigLink->Rig1()->Mode() != mode) {
        EXPECT_EQ(rigLink->Rig1()->Mode(), 0);
        EXPECT_NE(provider_->RadioGaps().value_or("").find("\"+m currVFO\""), std::string::npos)
            << provider_->RadioGaps().value_or("");
    }
}

// Holds all traffic from just after a poll round was answered, as by a pulled cable; the time since.
QElapsedTimer HoldJustAfterARound(const LoggingProxy& rigctldSide, DelayRelay& relay) {
    const std::size_t asked = rigctldSide.ClientLines().size();
    EXPECT_TRUE(WaitUntil([&] { return rigctldSide.ClientLines().size() > asked; }, 3000ms)) << "no round";
    WaitUntil([] { return false; }, 50ms); // rigctld answers from its cache within this
    relay.Command("hold");
    QElapsedTimer pulled;
    pulled.start();
    return pulled;
}

// A pulled cable just after a poll round was answered: the link cannot notice before the next round asks,
// most of a poll interval later, yet it is shown down within 5 s of the pull.
TEST_F(RigctldNetworkTest, APulledCableIsShownDownWithinFiveSecondsOfThePull) {
    SimulatedRadio radio;
    LoggingProxy rigctldSide(radio.Port());
    DelayRelay relay(rigctldSide.Port(), {});
    RigLinkSettings settings = radio.LinkSettings(1000);
    settings.Port = relay.Port();
    const auto rigLink = ConnectedRigLink(settings);
    WaitUntil([] { return false; }, 2500ms); // past the reads that follow connecting

    const QElapsedTimer pulled = HoldJustAfterARound(rigctldSide, relay);
    ASSERT_TRUE(WaitUntil([&] { return !events_.LinkUp(); }, 8000ms)) << "the link was never shown down";
    EXPECT_LE(pulled.elapsed(), 5000);
}

// The 5 s count from the last reply, not from the next request: traffic held for 4.5 s from just after a
// round was answered, while the next round waits, comes back in time, and the link stays up.
TEST_F(RigctldNetworkTest, TrafficHeldForFourAndAHalfSecondsKeepsTheLinkUp) {
    SimulatedRadio radio;
    LoggingProxy rigctldSide(radio.Port());
    DelayRelay relay(rigctldSide.Port(), {});
    RigLinkSettings settings = radio.LinkSettings(250);
    settings.Port = relay.Port();
    const auto rigLink = ConnectedRigLink(settings);
    WaitUntil([] { return false; }, 2500ms);
    const int statusChanges = events_.statusChanges;

    const QElapsedTimer pulled = HoldJustAfterARound(rigctldSide, relay);
    WaitUntil([] { return false; }, std::chrono::milliseconds(4500 - pulled.elapsed()));
    relay.Command("release");
    const std::size_t asked = rigctldSide.ClientLines().size();
    EXPECT_TRUE(WaitUntil([&] { return rigctldSide.ClientLines().size() > asked + 3; }, 3000ms))
        << "the poll did not go on";
    EXPECT_EQ(events_.statusChanges, statusChanges)
        << "shown down: " << provider_->LinkProblem().value_or("");
}

// Rounds 9 s apart through a network with a 3.6 s round trip: each request is written after more than 4.5 s
// without a reply, and still has the 4 s it needs.
TEST_F(RigctldNetworkTest, ARequestAfterALongSilenceHasFourSeconds) {
    SimulatedRadio radio;
    LoggingProxy rigctldSide(radio.Port());
    DelayRelay relay(rigctldSide.Port(), {.delayMs = 100});
    RigLinkSettings settings = radio.LinkSettings(9000);
    settings.Port = relay.Port();
    const auto rigLink = ConnectedRigLink(settings);
    WaitUntil([] { return false; }, 1000ms); // past the reads that follow connecting
    relay.Command("delay 1800");
    const int statusChanges = events_.statusChanges;

    const std::size_t asked = rigctldSide.ClientLines().size();
    ASSERT_TRUE(WaitUntil([&] { return rigctldSide.ClientLines().size() > asked; }, 12000ms)) << "no round";
    // The round reached rigctld 1.8 s after it was written; 4.3 s after the write its answer has come back,
    // or the link gave up on it.
    WaitUntil([] { return false; }, 2500ms);
    EXPECT_EQ(events_.statusChanges, statusChanges)
        << "shown down: " << provider_->LinkProblem().value_or("");
}

// The cache timeout the link lowered on the program's own rigctld goes back to what it found when the link
// closes and when it moves to another rigctld; a second client sees it. Closing waits for the daemon's
// answer, and the answer to a power query still under way comes in first: it must not reach a server being
// destroyed.
TEST_F(RigctldNetworkTest, TheCacheGoesBackAsFoundOnCloseAndOnAMove) {
    SimulatedRadio first;
    SimulatedRadio second;
    RigctldClient other(first.Port());
    other.Ask("+\\set_cache 500", "");
    {
        const auto rigLink = ConnectedRigLink(OwnDaemonSettings(first.LinkSettings(250)));
        ASSERT_TRUE(WaitUntil([&] { return other.Ask("+\\get_cache", "Timeout (msecs)") == "40"; }, 3000ms));
        rigLink->Rig1()->SendCustomCommand(RigVariant::ByteArray("PC;"), 6, RigVariant::ByteArray(";"));
        provider_.reset();
    }
    EXPECT_EQ(other.Ask("+\\get_cache", "Timeout (msecs)"), "500") << "not put back on close";

    events_ = {};
    const auto rigLink = ConnectedRigLink(OwnDaemonSettings(first.LinkSettings(250)));
    ASSERT_TRUE(WaitUntil([&] { return other.Ask("+\\get_cache", "Timeout (msecs)") == "40"; }, 3000ms));
    provider_->Reconnect(second.LinkSettings(250));
    EXPECT_TRUE(WaitUntil([&] { return other.Ask("+\\get_cache", "Timeout (msecs)") == "500"; }, 3000ms))
        << "not put back on a move";
    EXPECT_TRUE(WaitUntil([&] { return events_.LinkUp() && events_.statusChanges >= 3; }));
}

} // namespace
} // namespace tarvex::test
