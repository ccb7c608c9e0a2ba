#include "app/WindowTimer.h"

#include "tests/support/PanelFixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvex::test {
namespace {

class WindowTimerTest : public ::testing::Test {
protected:
    WindowTimerGroup group;
    QElapsedTimer clock;
    std::vector<std::pair<std::string, qint64>> ticks;

    void SetUp() override { clock.start(); }
    std::function<void()> Recorder(std::string name) {
        return [this, name] { ticks.emplace_back(name, clock.elapsed()); };
    }
};

// The intervals are long against the waits, so that a loaded machine that is late by up to half a second
// cannot make a right timer look wrong.
TEST_F(WindowTimerTest, SettingTheSameIntervalLeavesTheTimerUndisturbed) {
    WindowTimer timer(group, Recorder("t"));
    timer.SetInterval(1000);
    QTest::qWait(500);
    const qint64 setAgain = clock.elapsed();
    timer.SetInterval(1000); // a restart would move the tick to 1000 ms from here at the earliest
    ASSERT_TRUE(WaitUntil([&] { return !ticks.empty(); }));
    EXPECT_LT(ticks[0].second, setAgain + 1000);
}

TEST_F(WindowTimerTest, ADifferentIntervalRestartsAndZeroStops) {
    WindowTimer timer(group, Recorder("t"));
    timer.SetInterval(1000);
    QTest::qWait(500);
    const qint64 restarted = clock.elapsed();
    timer.SetInterval(1001);
    ASSERT_TRUE(WaitUntil([&] { return !ticks.empty(); }));
    EXPECT_GE(ticks[0].second, restarted + 1000);

    timer.SetInterval(0);
    QTest::qWait(700);
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(WindowTimerTest, KeepsTickingAtItsInterval) {
    WindowTimer timer(group, Recorder("t"));
    timer.SetInterval(100);
    ASSERT_TRUE(WaitUntil([&] { return ticks.size() >= 4; }));
    EXPECT_GE(ticks[3].second, 380);
}

// The blink's hand-over: each handler restarts the other timer. Timers due together are served most recently
// restarted first, and the one restarted by the first handler loses its pending tick, so the two alternate.
TEST_F(WindowTimerTest, TimersDueTogetherAlternateWhenEachRestartsTheOther) {
    WindowTimer* first = nullptr;
    WindowTimer* second = nullptr;
    WindowTimer timer1(group, [&] {
        ticks.emplace_back("1", clock.elapsed());
        second->SetInterval(0);
        second->SetInterval(200);
    });
    WindowTimer timer2(group, [&] {
        ticks.emplace_back("2", clock.elapsed());
        first->SetInterval(0);
        first->SetInterval(200);
    });
    first = &timer1;
    second = &timer2;
    timer1.SetInterval(200);
    ASSERT_TRUE(WaitUntil([&] { return ticks.size() >= 6; }));
    timer1.SetInterval(0);
    timer2.SetInterval(0);

    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i].first, i % 2 == 0 ? "1" : "2") << "tick " << i;
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_GE(ticks[i].second - ticks[i - 1].second, 150) << "tick " << i;
}

TEST_F(WindowTimerTest, ATimerStoppedByAnEarlierHandlerOfTheBatchDoesNotTick) {
    WindowTimer* victim = nullptr;
    WindowTimer stopper(group, [&] {
        ticks.emplace_back("stopper", clock.elapsed());
        victim->SetInterval(0);
    });
    WindowTimer stopped(group, Recorder("stopped"));
    victim = &stopped;
    // Started inside one batch, both count from the batch's time and fall due together however late the
    // machine is.
    WindowTimer* starting = nullptr;
    WindowTimer starter(group, [&] {
        stopped.SetInterval(150);
        stopper.SetInterval(150); // restarted last: served first
        starting->SetInterval(0);
    });
    starting = &starter;
    starter.SetInterval(10);
    ASSERT_TRUE(WaitUntil([&] { return !ticks.empty(); }));
    QTest::qWait(400);
    ASSERT_FALSE(ticks.empty());
    for (const auto& [name, at] : ticks)
        EXPECT_EQ(name, "stopper");
}

} // namespace
} // namespace tarvex::test
