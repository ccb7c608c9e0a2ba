// The panel beside a radio with gaps: a read that the radio refuses or leaves unanswered is that value's
// failure, not the link's. The simulated FTDX-101D stands behind rigctld as operators run it (the model's own
// timeout, retries and cache), so that each gap costs what it costs at a real radio: rigctld tries a refused
// command 4 times, waits 2 s for each of 4 tries of an unanswered one, and then opens the radio again.

#include "panel/Readout.h"
#include "tests/integration/panel/LivePanel.h"
#include "tests/support/LocalPorts.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace tarvex::test {
namespace {

using namespace std::chrono_literals;

// What Hamlib's FTDX-101D back end sends for each of the panel's reads (measured on 4.5.4 and 4.7.2): the
// VFO read sends VS;, the split read ST;, the mode read MD0;, and VFO B's read FB; MD1; SH1; ST;.
struct Gap {
    const char* name;
    const char* command; // as in catsim's trace, without the ';'
    bool unanswered;     // left unanswered rather than refused
    int readsSending;    // how many of the panel's reads send the command
};

const Gap Gaps[] = {
    {"VfoReadRefused", "VS", false, 1},   {"VfoReadUnanswered", "VS", true, 1},
    {"SplitReadRefused", "ST", false, 2}, {"SplitReadUnanswered", "ST", true, 2},
    {"ModeReadRefused", "MD0", false, 1}, {"ModeReadUnanswered", "MD0", true, 1},
    {"VfoBReadRefused", "FB", false, 1},  {"VfoBReadUnanswered", "FB", true, 1},
};

void PrintTo(const Gap& gap, std::ostream* out) {
    *out << gap.name;
}

class RadioGapsTest : public LivePanelTest {
protected:
    void SetUp() override {
        SimulatedRadio::Options options;
        options.radio = "ftdx101d";
        options.rigctldDefaults = true;
        radio.emplace(options);
    }

    QString Hint() { return Get<QProgressBar>("ProgressBar1").toolTip(); }
    bool ShownDown() { return Hint().startsWith("The radio link is down"); }
    bool Shows(int hz) { return Text("Label2") == QString::fromStdString(FormatFrequency(hz)); }

    long Count(const std::vector<std::string>& trace, std::size_t from, const std::string& command) {
        return std::count(trace.begin() + static_cast<std::ptrdiff_t>(std::min(from, trace.size())),
                          trace.end(), command + ";");
    }

    // Watches the panel for windowMs from its opening: how often it was shown down, and whether the dial
    // set at the radio every few seconds was followed.
    struct Watch {
        int downs = 0;
        qint64 firstShownMs = -1;
        std::vector<qint64> followMs; // per dial change
        std::set<int> connections;    // the panel's, by client port
    };

    Watch OpenAndWatch(qint64 windowMs) {
        // rigctld's cache (up to 1 s with the defaults) still holds what it read when it opened the radio:
        // the panel's first round is to meet the gap.
        WaitUntil([] { return false; }, 1500ms);
        Watch watch;
        QElapsedTimer since;
        since.start();
        Open("", 250);
        bool down = false;
        int hz = 14074000;
        qint64 dialledAt = -1;
        while (since.elapsed() < windowMs) {
            if (watch.firstShownMs < 0 && Shows(hz))
                watch.firstShownMs = since.elapsed();
            const std::set<int> clients = ClientPortsOf(radio->Port());
            watch.connections.insert(clients.begin(), clients.end());
            const bool nowDown = watch.firstShownMs >= 0 && ShownDown();
            watch.downs += nowDown && !down;
            down = nowDown;
            if (dialledAt >= 0 && Shows(hz)) {
                watch.followMs.push_back(since.elapsed() - dialledAt);
                dialledAt = -1;
            }
            // A new dial every 5 s once the last one showed.
            if (watch.firstShownMs >= 0 && dialledAt < 0 &&
                since.elapsed() / 5000 > qint64(watch.followMs.size())) {
                hz += 1000;
                radio->Dial('A', hz);
                dialledAt = since.elapsed();
            }
            WaitUntil([] { return false; }, 50ms);
        }
        return watch;
    }
};

class RadioGapsTableTest : public RadioGapsTest, public ::testing::WithParamInterface<Gap> {};

TEST_P(RadioGapsTableTest, TheFrequencyStaysLiveOnOneConnectionAndTheGapIsAskedRarely) {
    const Gap& gap = GetParam();
    if (gap.unanswered)
        radio->Ignore(gap.command);
    else
        radio->Refuse(gap.command);
    const std::size_t traceBefore = radio->TraceCommands().size();

    const Watch watch = OpenAndWatch(30000);

    EXPECT_GE(watch.firstShownMs, 0) << "the frequency was never shown";
    EXPECT_LE(watch.firstShownMs, 2000) << "the frequency waited for the read the radio does not give";
    // A refused read never shows the link down; an unanswered one holds rigctld, and with it the frequency,
    // for longer than the link waits the first time. Neither costs the connection: rigctld goes on with the
    // read, opens the radio again after the timeout, and Hamlib 4.5.4 aborts when another connection's
    // command comes in meanwhile.
    EXPECT_LE(watch.downs, gap.unanswered ? 1 : 0) << "the link was shown down";
    EXPECT_EQ(watch.connections.size(), 1u)
        << "connections from ports " << ::testing::PrintToString(watch.connections);
    ASSERT_GE(watch.followMs.size(), 3u) << "the dial was not followed";
    // Once the gap is learned, the dial shows within a few polls.
    EXPECT_LE(watch.followMs.back(), 2000) << ::testing::PrintToString(watch.followMs);
    // Whether the read fails at all is Hamlib's business: 4.7 reads the split without ST; once ST; fails.
    EXPECT_FALSE(ShownDown()) << Hint().toStdString();
    EXPECT_TRUE(boxes.Boxes().empty()) << ::testing::PrintToString(boxes.Boxes());

    // rigctld sends each ask of the command up to 4 times (Hamlib's retries). The panel asks a refused read
    // twice and an unanswered one at most twice, and each of rigctld's openings of the radio after a timeout
    // sends it up to 4 times more. Asked at each round
    // instead, a command would be sent more than 40 times in these 30 s.
    const auto trace = radio->TraceCommands();
    const long sent = Count(trace, traceBefore, gap.command);
    std::cout << gap.command << " sent " << sent << " times in 30 s; dial followed in "
              << ::testing::PrintToString(watch.followMs) << " ms; shown down " << watch.downs << " times\n";
    EXPECT_LE(sent, gap.readsSending * 2 * 4 + 2 * 4) << "the read was asked again and again";
}

INSTANTIATE_TEST_SUITE_P(Gaps, RadioGapsTableTest, ::testing::ValuesIn(Gaps),
                         [](const auto& param) { return std::string(param.param.name); });

// The radio refuses the mode read and leaves VFO B's read unanswered: the readout shows VFO A's frequency at
// once, the panel keeps its one connection, and the hint says what the radio does not tell.
TEST_F(RadioGapsTest, ARefusedModeAndASilentVfoBLeaveVfoALiveOnOneConnection) {
    radio->Refuse("MD0");
    radio->Ignore("FB");
    const Watch watch = OpenAndWatch(30000);
    EXPECT_GE(watch.firstShownMs, 0);
    EXPECT_LE(watch.firstShownMs, 2000);
    EXPECT_EQ(watch.downs, 0) << "the link was shown down";
    EXPECT_EQ(watch.connections.size(), 1u);
    ASSERT_FALSE(watch.followMs.empty());
    EXPECT_LE(watch.followMs.back(), 2000) << ::testing::PrintToString(watch.followMs);
    EXPECT_TRUE(Hint().contains(QString("What the radio does not tell: "))) << Hint().toStdString();
    EXPECT_TRUE(Hint().contains(QString("\"+m currVFO\""))) << Hint().toStdString();
    EXPECT_TRUE(Hint().contains(QString("\"+f VFOB\""))) << Hint().toStdString();
    EXPECT_TRUE(boxes.Boxes().empty()) << ::testing::PrintToString(boxes.Boxes());
}

} // namespace
} // namespace tarvex::test
