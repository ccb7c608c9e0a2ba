// The panel as a sighted operator sees it, on a real X display: making it reachable by keyboard and screen
// reader must not change a pixel of it until the keyboard is used.
#include "tests/integration/panel/LivePanel.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <utility>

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
    // TARVEX_WRITE_PANEL_REFERENCE=1 stores the shot as the reference instead (from a build whose look is
    // the wanted one). Such a run compared nothing, so it never passes.
    if (qEnvironmentVariableIntValue("TARVEX_WRITE_PANEL_REFERENCE") == 1) {
        ASSERT_TRUE(Screenshot(*form).save(TARVEX_PANEL_REFERENCE));
        FAIL() << "reference written to " << TARVEX_PANEL_REFERENCE << "; run again without "
               << "TARVEX_WRITE_PANEL_REFERENCE to compare with it";
    }
    const QImage reference = QImage(TARVEX_PANEL_REFERENCE).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull()) << "no reference at " << TARVEX_PANEL_REFERENCE;

    // Not yet active; active, as on a desktop, where the window gives its first control the focus; then
    // with the focus where a click puts it.
    const std::pair<const char*, std::function<void()>> states[] = {
        {"inactive", [] {}},
        {"active",
         [&] {
             form->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
             ASSERT_NE(QApplication::focusWidget(), nullptr);
         }},
        {"clicked", [&] { Get<QWidget>("Button3").setFocus(Qt::MouseFocusReason); }},
    };
    for (const auto& [state, reach] : states) {
        SCOPED_TRACE(state);
        ASSERT_NO_FATAL_FAILURE(reach());
        const QImage shot = Screenshot(*form);
        ASSERT_EQ(shot.size(), reference.size());
        shot.save(TARVEX_PANEL_SHOT);
        EXPECT_EQ(DifferentPixels(shot, reference), 0) << "this run's shot is " << TARVEX_PANEL_SHOT;
    }
}

// Tab brings the focus to the VFO A readout: a frame shows there, and nothing else changes.
TEST_F(PanelLookTest, KeyboardFocusShowsAFrameOnTheFocusedControlOnly) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitUntil([&] { return Text("Label7") == "OFF"; }));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QWidget& readout = Get<QWidget>("Label2");
    for (int tab = 0; tab < 12 && !readout.hasFocus(); ++tab)
        QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
    ASSERT_TRUE(readout.hasFocus());
    const QImage shot = Screenshot(*form);
    const QImage reference = QImage(TARVEX_PANEL_REFERENCE).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), reference.size());
    const QRect framed(readout.mapTo(form.get(), QPoint(0, 0)), readout.size());
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != reference.pixel(x, y))
                ++(framed.contains(x, y) ? inside : outside);
    shot.save(TARVEX_PANEL_FOCUS_SHOT);
    // A frame around 118 x 25 pixels has some 280; a few would be no frame one could see.
    EXPECT_GT(inside, 100) << "this run's shot is " << TARVEX_PANEL_FOCUS_SHOT;
    EXPECT_EQ(outside, 0) << "this run's shot is " << TARVEX_PANEL_FOCUS_SHOT;
}

} // namespace
} // namespace tarvex::test
