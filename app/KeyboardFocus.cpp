/*
 * Copies the widget's state into a style option and, when both focus flags are set, lets the
 * widget's own style draw the frame.
 */
#include "app/KeyboardFocus.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace tarvex {

void DrawKeyboardFocus(QWidget& widget, QPainter& painter) {
    QStyleOptionFocusRect option;
    option.initFrom(&widget);
    if (!option.state.testFlag(QStyle::State_HasFocus) ||
        !option.state.testFlag(QStyle::State_KeyboardFocusChange))
        return;
    // Gives the style the colour the frame lies on, so it can choose one that contrasts.
    option.backgroundColor = widget.palette().color(QPalette::Window);
    widget.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &widget);
}

} // namespace tarvex
