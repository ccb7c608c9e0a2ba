// The panel on a connection that works while the radio refuses one read: the reason is shown, the read is
// asked again after growing pauses, and rigctld is not reconnected over and over (each new connection makes
// rigctld wake the radio, which the simulated radio sees as "PS;").

#include "panel/Readout.h"
#include "tests/integration/panel/LivePanel.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <algorithm>
#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using RefusedReadTest = LivePanelTest;

TEST_F(RefusedReadTest, ShowsTheReasonAndNeitherReconnectsNorStopsFollowingTheDial) {
    constexpr qint64 RefusedForMs = 60000;
    ASSERT_NO_FATAL_FAILURE(Start());
    const auto connections = [&] {
        const auto trace = radio->TraceCommands();
        return std::count(trace.begin(), trace.end(), "PS;");
    };
    const auto hint = [&] { return Get<QProgressBar>("ProgressBar1").toolTip().toStdString(); };
    const long before = connections();

    // The split read (FT;) fails with RPRT -9 at rigctld.
    radio->Refuse("FT");
    QElapsedTimer refused;
    refused.start();
    ASSERT_TRUE(WaitUntil([&] { return hint().find("refuses \"+s\"") != std::string::npos; }, 10s)) << hint();
    for (int hz = 7001000; refused.elapsed() < RefusedForMs; hz += 1000) {
        radio->Dial('A', hz);
        const QString shown = QString::fromStdString(FormatFrequency(hz));
        EXPECT_TRUE(WaitUntil([&] { return Text("Label2") == shown; }, 5s)) << "the dial was not followed";
        WaitUntil([] { return false; }, 2s);
    }
    EXPECT_NE(hint().find("refuses \"+s\""), std::string::npos) << hint();
    EXPECT_LE(connections() - before, 8) << "rigctld was reconnected while only one read failed";

    radio->Refuse("none");
    // The last pause may be 8 s long.
    EXPECT_TRUE(WaitUntil([&] { return hint().size() > 2 && hint().rfind(" W") == hint().size() - 2; }, 15s))
        << hint();
    EXPECT_TRUE(boxes.Boxes().empty()) << ::testing::PrintToString(boxes.Boxes());
}

} // namespace
} // namespace tarvex::test
