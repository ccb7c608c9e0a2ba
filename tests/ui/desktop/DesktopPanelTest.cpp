#include "app/Unit1.h"
#include "rig/ParamCodes.h"
#include "tests/support/PanelFixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QtMath>
#include <cmath>
#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

struct DesignBox {
    const char* label;
    QRect place; // on the client area, in device-independent pixels
};

const DesignBox DesignBoxes[] = {
    {"Label1", {164, 25, 28, 13}}, {"Label7", {200, 27, 81, 9}}, {"Label2", {40, 30, 118, 25}},
    {"Label6", {200, 38, 81, 17}}, {"Label3", {0, 43, 33, 13}},  {"Label8", {164, 43, 32, 13}},
};

// The strip between the two rows of buttons, where the tags sit on the bare black background.
const QRect TagStrip{0, 25, 281, 31};

enum class BlinkPhase { Any, RedBackground, BlackBackground };

struct RigState {
    const char* name;
    std::int32_t freqA;
    std::int32_t freqB;
    std::int32_t vfo;
    std::int32_t split;
    BlinkPhase phase = BlinkPhase::Any;
};

const RigState RigStates[] = {
    {"split off", 28074000, 28074000, PM_VFOAA, PM_SPLITOFF},
    {"split on red phase", 28074000, 28075500, PM_VFOAB, PM_SPLITON, BlinkPhase::RedBackground},
    {"split on black phase", 28074000, 28075500, PM_VFOAB, PM_SPLITON, BlinkPhase::BlackBackground},
    {"cross band", 14074000, 21074000, PM_VFOAB, PM_SPLITON, BlinkPhase::RedBackground},
    {"longest offset", 14074000, 16074000, PM_VFOBA, PM_SPLITON, BlinkPhase::BlackBackground},
    {"9-digit frequencies", 144300000, 432100000, PM_VFOBB, PM_SPLITOFF},
};

// The scale the test runs at, as the desktop sets it for Qt.
qreal DesktopScale() {
    return qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
}

QRectF OnDevice(const QRect& onClient, qreal ratio) {
    const QRectF onWindow = QRectF(onClient).translated(TForm1::FrameWidth, TForm1::FrameWidth);
    return {onWindow.topLeft() * ratio, onWindow.size() * ratio};
}

// The device pixels that a rectangle of the client area can touch.
QRect OuterDeviceRect(const QRect& onClient, qreal ratio) {
    return OnDevice(onClient, ratio).toAlignedRect();
}

// The device pixels that lie wholly inside a rectangle of the client area: at a fractional scale an edge
// pixel is shared with the neighbour.
QRect InnerDeviceRect(const QRect& onClient, qreal ratio) {
    const QRectF rect = OnDevice(onClient, ratio);
    return QRect(QPoint(qCeil(rect.left()), qCeil(rect.top())),
                 QPoint(qFloor(rect.right()) - 1, qFloor(rect.bottom()) - 1));
}

// Where, inside `area`, the image differs clearly from the background: the text's ink.
QRect InkBounds(const QImage& image, const QRect& area, const QColor& background) {
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int difference = std::max({std::abs(pixel.red() - background.red()),
                                             std::abs(pixel.green() - background.green()),
                                             std::abs(pixel.blue() - background.blue())});
            if (difference > 96)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

// The ink of the label's text drawn in its font with room all round: what the label shows when nothing is
// cut.
QSize UncutInkSize(const QLabel& label, qreal ratio) {
    const QSize room = label.size() * 3;
    QImage image((QSizeF(room) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(BackgroundColour(label));
    {
        QPainter painter(&image);
        painter.setFont(label.font());
        painter.setPen(TextColour(label));
        painter.drawText(QPointF(label.width(), label.height() + label.fontMetrics().ascent()), label.text());
    }
    return InkBounds(image, image.rect(), BackgroundColour(label)).size();
}

// Whether the screen shows the panel's image with its corner at `where`, all but 1 % of its pixels alike.
bool ShowsPanelAt(const QImage& screen, const QImage& panel, QPoint where) {
    if (!screen.rect().contains(QRect(where, panel.size())))
        return false;
    int same = 0;
    for (int y = 0; y < panel.height(); ++y)
        for (int x = 0; x < panel.width(); ++x)
            same += panel.pixel(x, y) == screen.pixel(where.x() + x, where.y() + y);
    return same >= panel.width() * panel.height() * 99 / 100;
}

class DesktopPanelTest : public PanelTest {
protected:
    std::shared_ptr<TestRigServer> server = std::make_shared<TestRigServer>();

    void SetUp() override {
        // These tests are about a real display; the test command gives them one of their own.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }

    void StartShown(const std::string& settings) {
        settingsFile.Write(settings);
        ASSERT_NO_FATAL_FAILURE(BuildShown(InMemoryServer(server)));
    }

    void Show(const RigState& state) {
        server->freqA = state.freqA;
        server->freqB = state.freqB;
        server->vfo = state.vfo;
        server->split = state.split;
        ASSERT_TRUE(server->RaiseParamsChange(1, 0));
        const QLabel& status = Get<QLabel>("Label7");
        const auto inPhase = [&] {
            switch (state.phase) {
            case BlinkPhase::RedBackground:
                return BackgroundColour(status) == QColor(Qt::red);
            case BlinkPhase::BlackBackground:
                return BackgroundColour(status) == QColor(Qt::black) && TextColour(status) == QColor(Qt::red);
            case BlinkPhase::Any:
                break;
            }
            return true;
        };
        ASSERT_TRUE(WaitUntil(inPhase)) << "the split status never reached the blink phase";
    }

    // Keeps the screenshot in the build folder for a look.
    std::string Keep(const QImage& image, const char* state) const {
        const QString path = QString("%1/panel-%2-%3.png")
                                 .arg(TARVEX_SCREENSHOT_DIR, QString::number(DesktopScale()), state)
                                 .replace(' ', '-');
        image.save(path);
        return "screenshot: " + path.toStdString();
    }
};

// The panel has no title bar: the title the window system holds is what the taskbar shows, the program's.
TEST_F(DesktopPanelTest, TheTaskbarShowsTheProgramsTitle) {
    ASSERT_NO_FATAL_FAILURE(StartShown(""));
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(form->winId()),
                                          QStringLiteral("_NET_WM_NAME"), QStringLiteral("WM_NAME")});
    ASSERT_TRUE(xprop.waitForFinished(10000)) << "xprop did not answer";
    EXPECT_EQ(xprop.readAllStandardOutput().toStdString(),
              "_NET_WM_NAME(UTF8_STRING) = \"Tarvex\"\nWM_NAME(STRING) = \"Tarvex\"\n");
}

TEST_F(DesktopPanelTest, TheWindowFollowsTheDesktopScaleInProportion) {
    ASSERT_NO_FATAL_FAILURE(StartShown(""));
    const qreal ratio = form->devicePixelRatioF();
    EXPECT_DOUBLE_EQ(ratio, DesktopScale());
    // Device-independent sizes stay the design's; on the device everything is scaled by the same ratio.
    EXPECT_EQ(form->size(), QSize(281 + 2 * TForm1::FrameWidth, 73 + 2 * TForm1::FrameWidth));
    const QImage image = form->grab().toImage();
    EXPECT_EQ(image.size(), (QSizeF(form->size()) * ratio).toSize());
    for (const char* name : {"Button1", "Button7", "Button8", "Button11", "ProgressBar1"}) {
        SCOPED_TRACE(name);
        QWidget& control = Get<QWidget>(name);
        EXPECT_EQ(control.grab().size(), (QSizeF(control.size()) * ratio).toSize());
    }
}

// Each tag's ink lies whole inside its design box (nothing cut, compared with the same text drawn with room
// to spare), the boxes keep their design places, and the black between them stays black: no label paints
// over another's box. The VFO B readout is centred.
TEST_F(DesktopPanelTest, EveryTagIsDrawnWholeInsideItsBox) {
    ASSERT_NO_FATAL_FAILURE(StartShown(""));
    const qreal ratio = form->devicePixelRatioF();
    for (const RigState& state : RigStates) {
        SCOPED_TRACE(state.name);
        ASSERT_NO_FATAL_FAILURE(Show(state));
        const QImage image = form->grab().toImage();
        const std::string screenshot = Keep(image, state.name);
        bool wrong = false;

        for (const DesignBox& box : DesignBoxes) {
            SCOPED_TRACE(box.label);
            const QLabel& label = Get<QLabel>(box.label);
            EXPECT_EQ(label.geometry(), box.place);
            const QRect area = InnerDeviceRect(box.place, ratio);
            const QRect ink = InkBounds(image, area, BackgroundColour(label));
            const QSize uncut = UncutInkSize(label, ratio);
            EXPECT_NEAR(ink.width(), uncut.width(), 1) << label.text().toStdString();
            EXPECT_NEAR(ink.height(), uncut.height(), 1) << label.text().toStdString();
            wrong |= std::abs(ink.width() - uncut.width()) > 1 || std::abs(ink.height() - uncut.height()) > 1;
            // A seven-segment "1" lights only its right side, so only a text that starts with a wider digit
            // shows its centring in the ink.
            if (box.label == std::string("Label6") && label.text().front() >= '2') {
                const int leftGap = ink.left() - area.left();
                const int rightGap = area.right() - ink.right();
                EXPECT_LE(std::abs(leftGap - rightGap), std::ceil(2 * ratio)) << leftGap << " / " << rightGap;
            }
        }

        QRegion bare(InnerDeviceRect(TagStrip, ratio));
        for (const DesignBox& box : DesignBoxes)
            bare -= OuterDeviceRect(box.place, ratio);
        for (const QRect& part : bare) {
            const QRect ink = InkBounds(image, part, Qt::black);
            EXPECT_TRUE(ink.isEmpty()) << "paint outside the boxes at " << ink.x() << "," << ink.y();
            wrong |= !ink.isEmpty();
        }
        if (wrong)
            ADD_FAILURE() << screenshot;
    }
}

// A position saved at any scale is in the display's pixels, so a file written at 100 % opens the panel in
// the same place at 200 %, and is written back unchanged. A position that the scale cannot reach (an odd one
// at 200 %) moves by one display pixel at most, to where the panel really is.
TEST_F(DesktopPanelTest, TheStoredPositionIsInTheDisplaysPixels) {
    struct StoredPosition {
        QPoint place;
        bool reachableAtEveryScale; // a whole number of device-independent pixels at 125 %, 150 % and 200 %
    };
    for (const auto& [stored, reachable] :
         {StoredPosition{{500, 200}, true}, StoredPosition{{501, 203}, false}}) {
        SCOPED_TRACE(stored.x());
        ASSERT_NO_FATAL_FAILURE(StartShown("[Position]\nLeft=" + std::to_string(stored.x()) +
                                           "\nTop=" + std::to_string(stored.y()) + "\n"));
        const QImage panel = form->grab().toImage();
        // The first paint reaches the screen in its own time: near the stored place, as the scale allows.
        QImage screen;
        const auto onScreenNearStored = [&] {
            screen = form->screen()->grabWindow(0).toImage();
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (ShowsPanelAt(screen, panel, stored + QPoint(dx, dy)))
                        return true;
            return false;
        };
        EXPECT_TRUE(WaitUntil(onScreenNearStored, 10s)) << Keep(screen, "screen");
        Finish();

        const QPoint saved(std::stoi(settingsFile.Value("Position", "Left").value_or("0")),
                           std::stoi(settingsFile.Value("Position", "Top").value_or("0")));
        if (reachable || DesktopScale() == 1)
            EXPECT_EQ(saved, stored) << saved.x() << "," << saved.y();
        else
            EXPECT_LE((saved - stored).manhattanLength(), 2) << saved.x() << "," << saved.y();

        // The saved place is where the panel was on the screen.
        EXPECT_TRUE(ShowsPanelAt(screen, panel, saved)) << Keep(screen, "screen");
    }
}

} // namespace
} // namespace tarvex::test
