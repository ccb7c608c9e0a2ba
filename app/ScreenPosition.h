#pragma once

#include <QPoint>

class QWidget;

namespace tarvex {

// A top-level window's position in the window system's own pixels (device pixels on X11 and Windows), the
// units the settings file keeps, so that a stored position means the same place whatever scale the desktop
// runs at. Qt places windows in device-independent pixels; these convert the way Qt itself does: a screen's
// top left corner is the same in both, and the rest of the screen is scaled by its device pixel ratio.
QPoint NativePosition(const QWidget& window);
void MoveToNativePosition(QWidget& window, QPoint native);

} // namespace tarvex
