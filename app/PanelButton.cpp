/*
 * Turns a fresh Enter press into an animated click and hands other keys to QPushButton.
 */
#include "app/PanelButton.h"

#include <QKeyEvent>

namespace tarvex {

bool IsEnterKey(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void PanelButton::keyPressEvent(QKeyEvent* event) {
    // Repeats of a held key do not start another animated click.
    if (IsEnterKey(*event) && !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace tarvex
