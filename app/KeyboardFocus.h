#pragma once

class QPainter;
class QWidget;

namespace tarvex {

// Draws the style's focus frame over `widget` while it has the focus and the keyboard brought it there, so
// that the panel looks as it always did until the keyboard is used.
void DrawKeyboardFocus(QWidget& widget, QPainter& painter);

} // namespace tarvex
