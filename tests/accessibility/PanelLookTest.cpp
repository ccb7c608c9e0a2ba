// The panel as a sighted operator sees it, on a real X display: making it reachable by keyboard and screen
// reader must not change a pixel of it until the keyboard is used.
#include "tests/integration/panel/LivePanel.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <cstdlib>

namespace tarvex::test {
namespace {

// The panel's pixels as the X server holds them, frame included.
QImage Screenshot(QWidget& window) {
    // Lets pending paints reach the server first.
    QTest::qWait(300);
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

int DifferentPixels(const QImage& a, const QImage& b) {
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            different += a.pixel(x, y) != b.pixel(x, y);
    return different;
}

class PanelLookTest : public LivePanelTest {};

// The simulated radio's start: both VFOs on 14.074.00, split off, 50 W on the default buttons.
TEST_F(PanelLookTest, WithoutKeyboardFocusThePanelIsPixelForPixelTheStoredOne) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitUntil([&] { return Text("Label7") == "OFF"; }));
    const QImage shot = Screenshot(*form);
    // TARVEX_WRITE_PANEL_REFERENCE=1 stores the shot as the reference instead (from a build whose look is
    // the wanted one).
    if (qEnvironmentVariableIntValue("TARVEX_WRITE_PANEL_REFERENCE") == 1) {
        ASSERT_TRUE(shot.save(TARVEX_PANEL_REFERENCE));
        GTEST_SKIP() << "reference written to " << TARVEX_PANEL_REFERENCE;
    }
    const QImage reference(TARVEX_PANEL_REFERENCE);
    ASSERT_FALSE(reference.isNull()) << "no reference at " << TARVEX_PANEL_REFERENCE;
    ASSERT_EQ(shot.size(), reference.size());
    shot.save(TARVEX_PANEL_SHOT);
    EXPECT_EQ(DifferentPixels(shot, reference.convertToFormat(QImage::Format_RGB32)), 0)
        << "this run's shot is " << TARVEX_PANEL_SHOT;
}

} // namespace
} // namespace tarvex::test
