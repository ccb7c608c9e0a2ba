#include "tests/integration/panel/LivePanel.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTest>
#include <algorithm>
#include <gmock/gmock.h>

namespace tarvex::test {
namespace {

using ::testing::IsEmpty;

long Count(const SimulatedRadio& radio, const char* command) {
    const auto trace = radio.TraceCommands();
    return std::count(trace.begin(), trace.end(), command);
}

long Queries(const SimulatedRadio& radio) {
    return Count(radio, "EX048;");
}

// rigctld asks the radio whether it is on (PS;) before the first command of each new client.
long Connections(const SimulatedRadio& radio) {
    return Count(radio, "PS;");
}

TEST_F(LivePanelTest, AsksForThePowerAfter300MsThenEveryTwoSeconds) {
    QElapsedTimer sinceStart;
    std::vector<qint64> queryTimes;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (long seen = Queries(*radio); static_cast<long>(queryTimes.size()) < seen;)
            queryTimes.push_back(sinceStart.elapsed());
    });
    watch.start(10);
    sinceStart.start();
    ASSERT_NO_FATAL_FAILURE(Start(ButtonWattages));
    ASSERT_TRUE(WaitUntil([&] { return queryTimes.size() >= 1; }, 20s));
    const long connections = Connections(*radio);
    ASSERT_TRUE(WaitUntil([&] { return queryTimes.size() >= 3; }, 20s));
    watch.stop();
    // Each answer fitted its request: the panel stayed on its one connection.
    EXPECT_EQ(Connections(*radio), connections);

    // Both power timers start together: the 300 ms delay sends the first query, the 2 s poll the next ones.
    EXPECT_GE(queryTimes[0], 250);
    EXPECT_LE(queryTimes[0], 1500);
    EXPECT_GE(queryTimes[1] - queryTimes[0], 1000);
    EXPECT_LE(queryTimes[1] - queryTimes[0], 2500);
    EXPECT_GE(queryTimes[2] - queryTimes[1], 1600);
    EXPECT_LE(queryTimes[2] - queryTimes[1], 2800);
}

TEST_F(LivePanelTest, APowerButtonSetsTheRadiosPowerAndTheBarFollows) {
    radio->SetPower(50);
    ASSERT_NO_FATAL_FAILURE(Start(ButtonWattages));
    auto& bar = Get<QProgressBar>("ProgressBar1");
    ASSERT_TRUE(WaitUntil([&] { return bar.toolTip() == "050 W"; }));
    EXPECT_EQ(bar.value(), 4 * 1429 + 10 * 71);

    QTest::mouseClick(&Get<QWidget>("Button1"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return bar.toolTip() == "005 W"; }));
    EXPECT_EQ(radio->StateValue("power"), "005");
    EXPECT_EQ(bar.value(), 5 * 286);
    const auto trace = radio->TraceCommands();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "EX048005;"), trace.end());
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

} // namespace
} // namespace tarvex::test
