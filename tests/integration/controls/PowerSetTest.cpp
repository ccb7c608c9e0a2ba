// A power click through a real rigctld: the set must not hold the daemon, and its read-back moves the bar.

#include "tests/integration/panel/LivePanel.h"
#include "tools/catsim/CatTrace.h"

#include <QProgressBar>
#include <QTest>
#include <algorithm>
#include <gmock/gmock.h>
#include <iostream>

namespace tarvex::test {
namespace {

using ::testing::IsEmpty;

using catsim::ReadCatTrace;
using catsim::TracedCommand;

// rigctld waits for a radio's answer as long as its serial timeout: this model's own 2 s, as operators run
// it, so that a set waiting for an answer the radio never sends stalls the link far beyond the bound below.
constexpr const char* SerialTimeout = "timeout=2000";
constexpr double LongestCatPauseSeconds = 0.6;

class PowerSetTest : public LivePanelTest {
protected:
    void SetUp() override {
        radio.emplace(SimulatedRadio::Options{
            .radio = {}, .vfoArguments = false, .rigctldOptions = {"-C", SerialTimeout}});
    }
};

TEST_F(PowerSetTest, APowerSetHoldsNoPollAndItsReadBackMovesTheBar) {
    radio->SetPower(50);
    ASSERT_NO_FATAL_FAILURE(Start("[PowerButtons]\nPButton1=5\nPButton2=10\nPButton3=20\nPButton4=40\n"
                                  "PButton5=60\nPButton6=80\nPButton7=100\n"));
    auto& bar = Get<QProgressBar>("ProgressBar1");
    ASSERT_TRUE(WaitUntil([&] { return bar.toolTip() == "050 W"; }));

    QTest::mouseClick(&Get<QWidget>("Button1"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return bar.toolTip() == "005 W"; }));
    EXPECT_EQ(bar.value(), 5 * 286);
    // A second of polling after the read-back.
    QTest::qWait(1000);

    const auto trace = ReadCatTrace(radio->Directory() + "/trace.log");
    const auto set =
        std::find_if(trace.begin(), trace.end(), [](const auto& c) { return c.command == "EX048005;"; });
    ASSERT_NE(set, trace.end());
    const auto readBack =
        std::find_if(set, trace.end(), [](const TracedCommand& c) { return c.command == "EX048;"; });
    ASSERT_NE(readBack, trace.end()) << "no read-back after the set";
    // The radio answers no set; a server waiting for an answer would hold every poll for the timeout.
    double longestPause = 0;
    for (auto command = set; command + 1 != trace.end(); ++command)
        longestPause = std::max(longestPause, (command + 1)->secondsOfDay - command->secondsOfDay);
    std::cout << "longest CAT pause after the set: " << 1000 * longestPause
              << " ms; read-back after: " << 1000 * (readBack->secondsOfDay - set->secondsOfDay) << " ms\n";
    EXPECT_LT(longestPause, LongestCatPauseSeconds) << "the link paused after the set";
    EXPECT_GT(trace.end() - readBack, 3) << "the poll did not go on after the read-back";
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

} // namespace
} // namespace tarvex::test
