// How the rigctld server polls a real rigctld: what is read how often, faster while the dial moves, the full
// round after a change, and the daemon's cache.

#include "rig/ParamCodes.h"
#include "rig/rigctld/RigctldServer.h"
#include "tests/integration/rigctld/LoggingProxy.h"
#include "tests/integration/rigctld/RigLinkTesting.h"
#include "tests/support/RigctldClient.h"
#include "tests/support/SimulatedRadio.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using ::testing::Contains;

void RunFor(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

using RigctldPollTest = RigLinkTest;

struct CacheCase {
    const char* name;
    bool ownDaemon;
    const char* before; // rigctld's cache timeout, ms
    int pollMs;
    const char* after;
};

void PrintTo(const CacheCase& cacheCase, std::ostream* out) {
    *out << cacheCase.name;
}

class RigctldCacheTest : public RigctldPollTest, public ::testing::WithParamInterface<CacheCase> {};

// On the program's own rigctld only a cache longer than half the fastest poll (80 ms while the dial moves, or
// the poll interval when that is shorter) is lowered, to that; it is the daemon's, so the second client sees
// it too. Another rigctld's cache is the same for all its clients while the link is up.
TEST_P(RigctldCacheTest, TheOwnDaemonsCacheIsLoweredToHalfThePollAndASharedOneStays) {
    SimulatedRadio radio;
    RigctldClient other(radio.Port());
    other.Ask("+\\set_cache " + std::string(GetParam().before), "");
    ASSERT_EQ(other.Ask("+\\get_cache", "Timeout (msecs)"), GetParam().before);

    const RigLinkSettings settings = radio.LinkSettings(GetParam().pollMs);
    const auto rigLink = ConnectedRigLink(GetParam().ownDaemon ? OwnDaemonSettings(settings) : settings);
    ASSERT_TRUE(WaitUntil([&] { return rigLink->Rig1()->FreqA() != 0; }));
    RunFor(1000ms); // past the link's answer to its own question for the cache
    EXPECT_EQ(other.Ask("+\\get_cache", "Timeout (msecs)"), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, RigctldCacheTest,
                         ::testing::Values(CacheCase{"OwnDefaultCache", true, "500", 250, "40"},
                                           CacheCase{"OwnShortCache", true, "30", 250, "30"},
                                           CacheCase{"OwnNoCache", true, "0", 250, "0"},
                                           CacheCase{"OwnFastPoll", true, "500", 50, "25"},
                                           CacheCase{"SharedDefaultCache", false, "500", 250, "500"},
                                           CacheCase{"SharedHamlib47DefaultCache", false, "1000", 250,
                                                     "1000"},
                                           CacheCase{"SharedFastPoll", false, "500", 50, "500"}),
                         [](const auto& param) { return std::string(param.param.name); });

// From before a VFO or split write until a second after rigctld's answer to it the cache is held at 1000 ms,
// then it is as before again, as lowered on the own daemon or as found; closing meanwhile puts back what was
// found.
TEST_F(RigctldPollTest, AVfoOrSplitWriteHoldsTheCacheForASecond) {
    struct HoldCase {
        bool ownDaemon;
        const char* found;
        const char* lowered;
    };
    for (const auto& [ownDaemon, found, lowered] :
         {HoldCase{true, "500", "40"}, HoldCase{true, "0", "0"}, HoldCase{false, "500", "500"}}) {
        SCOPED_TRACE(std::string(ownDaemon ? "own" : "shared") + " daemon, cache found at " + found);
        events_ = {};
        SimulatedRadio radio;
        RigctldClient other(radio.Port());
        other.Ask(std::string("+\\set_cache ") + found, "");
        const auto timeout = [&] { return other.Ask("+\\get_cache", "Timeout (msecs)"); };
        {
            const RigLinkSettings settings = radio.LinkSettings(250);
            const auto rigLink = ConnectedRigLink(ownDaemon ? OwnDaemonSettings(settings) : settings);
            ASSERT_TRUE(WaitUntil([&] { return timeout() == lowered; }, 3000ms));

            const auto written = std::chrono::steady_clock::now();
            rigLink->Rig1()->SetVfo(PM_VFOB);
            EXPECT_TRUE(WaitUntil([&] { return timeout() == "1000"; }, 3000ms)) << "not held";
            std::string seen;
            EXPECT_TRUE(WaitUntil([&] { return (seen = timeout()) == lowered; }, 4000ms)) << "still " << seen;
            EXPECT_GE(std::chrono::steady_clock::now() - written, 1000ms) << "held for less than a second";

            rigLink->Rig1()->SetSplit(PM_SPLITON);
            ASSERT_TRUE(WaitUntil([&] { return timeout() == "1000"; }, 3000ms)) << "not held";
            provider_.reset();
        }
        EXPECT_EQ(timeout(), found) << "not put back on close";
    }
}

// While nothing changes, the current VFO is read every poll interval and what rarely changes less often;
// while the dial moves the current VFO is read faster, and a split turned on brings a full round.
TEST_F(RigctldPollTest, RareItemsAreReadLessOftenAndAMovingDialFaster) {
    SimulatedRadio radio;
    LoggingProxy proxy(radio.Port());
    RigLinkSettings settings = radio.LinkSettings(250);
    settings.Port = proxy.Port();
    const auto rigLink = ConnectedRigLink(settings);
    ASSERT_TRUE(WaitUntil([&] { return rigLink->Rig1()->FreqA() != 0; }));

    const auto linesDuring = [&](const std::function<void()>& what) {
        const std::size_t from = proxy.ClientLines().size();
        what();
        const auto lines = proxy.ClientLines();
        return std::vector<std::string>(lines.begin() + static_cast<long>(from), lines.end());
    };
    const auto count = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::count(lines.begin(), lines.end(), line);
    };

    const auto idle = linesDuring([] { RunFor(6000ms); });
    // The link names the VFO of each read: it asks rigctld for VFO arguments on its own connection.
    const long rounds = count(idle, "+f VFOA");
    // 250 ms, 750 ms, 1500 ms and 4000 ms apart; a loaded machine may stretch the pauses.
    EXPECT_GE(rounds, 12);
    EXPECT_LE(rounds, 25);
    EXPECT_LE(count(idle, "+s currVFO"), rounds / 3 + 1);
    EXPECT_EQ(count(idle, "+v"), count(idle, "+s currVFO"));
    EXPECT_LE(count(idle, "+m currVFO"), rounds / 6 + 1);
    EXPECT_LE(count(idle, "+f VFOB"), rounds / 16 + 1);
    EXPECT_GE(count(idle, "+m currVFO"), 1);

    int hz = 7000000;
    const auto moving = linesDuring([&] {
        for (int step = 0; step < 30; ++step) {
            radio.Dial('A', hz += 100);
            RunFor(50ms);
        }
    });
    // 1.5 s of turning at 80 ms against 6 s at 250 ms: well over twice as many reads per second.
    EXPECT_GT(count(moving, "+f VFOA") * 6000 / 1500, 2 * rounds) << "the poll did not follow the dial";
    EXPECT_TRUE(WaitUntil([&] { return rigLink->Rig1()->FreqA() == hz; }));

    const auto splitOn = linesDuring([&] {
        radio.SetSplit(true);
        ASSERT_TRUE(WaitUntil([&] { return rigLink->Rig1()->Split() == PM_SPLITON; }, 5000ms));
        RunFor(300ms);
    });
    // The current VFO's frequency first: a read the radio leaves unanswered holds up what comes after it.
    const std::vector<std::string> full{"+f VFOA", "+v", "+s currVFO", "+m currVFO", "+f VFOB"};
    EXPECT_NE(std::search(splitOn.begin(), splitOn.end(), full.begin(), full.end()), splitOn.end())
        << "no full round after split changed";
}

struct SpreadCase {
    const char* name;
    const char* radio;
    const char* cacheMs; // the daemon's cache timeout, which another program set
    int splitReadsAtLeast;
    int splitReadsAtMost;
    int frequencyReadsAtLeast;
};

void PrintTo(const SpreadCase& spreadCase, std::ostream* out) {
    *out << spreadCase.name;
}

class RigctldSpreadTest : public RigctldPollTest, public ::testing::WithParamInterface<SpreadCase> {};

// At a 140 ms poll the VFO, split and mode reads are read less often than every 1 and 2 s where the frequency
// reads reach the radio: on the FT-991 they cost two and three CAT commands, on the FTDX-101D four to five
// and two; the frequency keeps its pace (were each read's time counted from the round's start, the later
// reads would look costlier and the frequency would give way). Where the daemon answers the frequency from
// its cache, its reads cost the radio little: the rest keeps its pace.
TEST_P(RigctldSpreadTest, CostlyReadsAreSpreadOutWhereTheFrequencyReachesTheRadio) {
    SimulatedRadio::Options options;
    options.radio = GetParam().radio;
    SimulatedRadio radio(options);
    RigctldClient other(radio.Port());
    other.Ask("+\\set_cache " + std::string(GetParam().cacheMs), "");
    LoggingProxy proxy(radio.Port());
    RigLinkSettings settings = radio.LinkSettings(140);
    settings.Port = proxy.Port();
    const auto rigLink = ConnectedRigLink(settings);
    ASSERT_TRUE(WaitUntil([&] { return rigLink->Rig1()->FreqA() != 0; }));
    RunFor(5000ms); // long enough to learn what the reads cost

    const std::size_t from = proxy.ClientLines().size();
    RunFor(12000ms);
    const auto lines = proxy.ClientLines();
    const auto count = [&](const std::string& start) {
        return std::count_if(lines.begin() + static_cast<long>(from), lines.end(),
                             [&](const std::string& line) { return line.starts_with(start); });
    };
    // In 12 s: every second 12 split reads, spread out 7 to 9; every 140 ms 85 frequency reads (and two or
    // three of the other VFO).
    EXPECT_GE(count("+s "), GetParam().splitReadsAtLeast);
    EXPECT_LE(count("+s "), GetParam().splitReadsAtMost);
    EXPECT_GE(count("+f "), GetParam().frequencyReadsAtLeast);
}

INSTANTIATE_TEST_SUITE_P(Cases, RigctldSpreadTest,
                         ::testing::Values(SpreadCase{"Ft991", "", "0", 4, 10, 78},
                                           SpreadCase{"Ftdx101d", "ftdx101d", "0", 4, 9, 50},
                                           SpreadCase{"CachedFrequency", "ftdx101d", "500", 11, 13, 75}),
                         [](const auto& param) { return std::string(param.param.name); });

// Mode and split changed at the radio reach the link's reads.
TEST_F(RigctldPollTest, ModeAndSplitChangedAtTheRadioAreRead) {
    SimulatedRadio radio;
    const auto rigLink = ConnectedRigLink(radio.LinkSettings(100));
    ASSERT_TRUE(WaitUntil([&] { return rigLink->Rig1()->Mode() != 0; }));
    const std::int32_t usb = rigLink->Rig1()->Mode();

    radio.SetMode('A', '3');
    ASSERT_TRUE(WaitUntil([&] { return rigLink->Rig1()->Mode() != usb; }, 5000ms))
        << "the mode change was not read";

    radio.SetSplit(true);
    ASSERT_TRUE(WaitUntil([&] { return rigLink->Rig1()->Split() == PM_SPLITON; }, 5000ms));
}

} // namespace
} // namespace tarvex::test
