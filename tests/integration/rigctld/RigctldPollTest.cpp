// How the rigctld server polls a real rigctld: the reads of a round, the full round after a change, and
// the daemon's cache.

#include "rig/ParamCodes.h"
#include "rig/rigctld/RigctldServer.h"
#include "tests/integration/rigctld/LoggingProxy.h"
#include "tests/integration/rigctld/RigLinkTesting.h"
#include "tests/support/SimulatedRadio.h"

#include <QTcpSocket>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using ::testing::Contains;

// A client of rigctld of the test's own, as a logger beside the panel would be.
class RigctldClient {
public:
    explicit RigctldClient(int port) {
        socket_.connectToHost("127.0.0.1", static_cast<quint16>(port));
        if (!socket_.waitForConnected(3000))
            throw std::runtime_error("rigctld does not accept a second client");
    }

    // The value of the field of the answer to line ("+\\get_cache", "Timeout (msecs)").
    std::string Ask(const std::string& line, const std::string& field) {
        socket_.write((line + "\n").c_str());
        std::string answer;
        while (answer.find("RPRT") == std::string::npos || answer.back() != '\n') {
            if (!socket_.waitForReadyRead(3000))
                throw std::runtime_error("rigctld did not answer " + line);
            answer += socket_.readAll().toStdString();
        }
        const auto at = answer.find(field + ": ");
        return at == std::string::npos
                   ? ""
                   : answer.substr(at + field.size() + 2, answer.find('\n', at) - at - field.size() - 2);
    }

private:
    QTcpSocket socket_;
};

using RigctldPollTest = RigLinkTest;

struct CacheCase {
    const char* name;
    const char* before; // rigctld's cache timeout, ms
    int pollMs;
    const char* after;
};

void PrintTo(const CacheCase& cacheCase, std::ostream* out) {
    *out << cacheCase.name;
}

class RigctldCacheTest : public RigctldPollTest, public ::testing::WithParamInterface<CacheCase> {};

// Only a cache longer than half the poll interval is lowered, to that; it is the daemon's, so the second
// client sees it too.
TEST_P(RigctldCacheTest, ACacheLongerThanHalfThePollIsLoweredToThat) {
    SimulatedRadio radio;
    RigctldClient other(radio.Port());
    other.Ask("+\\set_cache " + std::string(GetParam().before), "");
    ASSERT_EQ(other.Ask("+\\get_cache", "Timeout (msecs)"), GetParam().before);

    const auto rigLink = ConnectedRigLink(radio.LinkSettings(GetParam().pollMs));
    ASSERT_TRUE(WaitUntil([&] { return rigLink->Rig1()->FreqA() != 0; }));
    std::string seen;
    EXPECT_TRUE(WaitUntil(
        [&] { return (seen = other.Ask("+\\get_cache", "Timeout (msecs)")) == GetParam().after; }, 3000ms))
        << "cache timeout " << seen;
}

INSTANTIATE_TEST_SUITE_P(Cases, RigctldCacheTest,
                         ::testing::Values(CacheCase{"DefaultCache", "500", 250, "125"},
                                           CacheCase{"ShortCache", "100", 250, "100"},
                                           CacheCase{"NoCache", "0", 250, "0"},
                                           CacheCase{"SlowPoll", "500", 2000, "500"}),
                         [](const auto& param) { return std::string(param.param.name); });

// Idle rounds read the current VFO's frequency and one more item in turn; a change seen brings a full round.
TEST_F(RigctldPollTest, IdleRoundsReadOneItemInTurnAndAChangeBringsAFullRound) {
    SimulatedRadio radio;
    LoggingProxy proxy(radio.Port());
    RigLinkSettings settings = radio.LinkSettings(100);
    settings.Port = proxy.Port();
    const auto rigLink = ConnectedRigLink(settings);
    ASSERT_TRUE(WaitUntil([&] { return rigLink->Rig1()->FreqA() != 0; }));

    const std::size_t idleFrom = proxy.ClientLines().size();
    ASSERT_TRUE(WaitUntil([&] { return proxy.ClientLines().size() > idleFrom + 30; }));
    auto lines = proxy.ClientLines();
    const std::vector<std::string> idle(lines.begin() + static_cast<long>(idleFrom), lines.end());
    const auto count = [&](const std::string& line) { return std::count(idle.begin(), idle.end(), line); };
    const long rounds = count("+f");
    EXPECT_GE(rounds, 10);
    for (const char* item : {"+s", "+m", "+\\get_vfo_info VFOB"}) {
        EXPECT_GE(count(item), rounds / 3 - 1) << item;
        EXPECT_LE(count(item), rounds / 3 + 1) << item;
    }
    EXPECT_EQ(count("+v"), count("+s"));

    events_.params.clear();
    const std::size_t changeFrom = proxy.ClientLines().size();
    radio.Dial('A', 7074000);
    ASSERT_TRUE(WaitUntil([&] { return !events_.params.empty(); }));
    ASSERT_TRUE(WaitUntil([&] { return proxy.ClientLines().size() > changeFrom + 12; }));
    lines = proxy.ClientLines();
    const std::vector<std::string> full{"+v", "+s", "+m", "+f", "+\\get_vfo_info VFOB"};
    EXPECT_NE(
        std::search(lines.begin() + static_cast<long>(changeFrom), lines.end(), full.begin(), full.end()),
        lines.end())
        << "no full round after the dial moved";
}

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
