#include "app/ScreenPosition.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdlib>

namespace tarvex {

namespace {

QRect NativeGeometry(const QScreen& screen) {
    const QRect logical = screen.geometry();
    return {logical.topLeft(), (QSizeF(logical.size()) * screen.devicePixelRatio()).toSize()};
}

// The screen that holds the point, else the primary one (nothing when there is no screen at all).
const QScreen* ScreenAt(QPoint point, QRect (*geometry)(const QScreen&)) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (geometry(*screen).contains(point))
            return screen;
    return QGuiApplication::primaryScreen();
}

QRect LogicalGeometry(const QScreen& screen) {
    return screen.geometry();
}

// Where Qt puts a logical coordinate on the device: rounded to the nearest device pixel.
int ToNative(int logical, int origin, qreal ratio) {
    return origin + qRound((logical - origin) * ratio);
}

// The logical coordinate that Qt puts nearest to the device coordinate, so that a position saved from a
// window comes back exactly, and any other moves by less than a device pixel.
int ToLogical(int native, int origin, qreal ratio) {
    const qreal exact = (native - origin) / ratio;
    const int below = origin + static_cast<int>(std::floor(exact));
    const int above = below + 1;
    return std::abs(ToNative(below, origin, ratio) - native) <=
                   std::abs(ToNative(above, origin, ratio) - native)
               ? below
               : above;
}

} // namespace

QPoint NativePosition(const QWidget& window) {
    const QPoint logical = window.pos();
    const QScreen* screen = ScreenAt(logical, LogicalGeometry);
    if (screen == nullptr)
        return logical;
    const QPoint origin = screen->geometry().topLeft();
    const qreal ratio = screen->devicePixelRatio();
    return {ToNative(logical.x(), origin.x(), ratio), ToNative(logical.y(), origin.y(), ratio)};
}

void MoveToNativePosition(QWidget& window, QPoint native) {
    const QScreen* screen = ScreenAt(native, NativeGeometry);
    if (screen == nullptr) {
        window.move(native);
        return;
    }
    const QPoint origin = screen->geometry().topLeft();
    const qreal ratio = screen->devicePixelRatio();
    window.move(ToLogical(native.x(), origin.x(), ratio), ToLogical(native.y(), origin.y(), ratio));
}

} // namespace tarvex
