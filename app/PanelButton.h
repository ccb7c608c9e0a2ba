#pragma once

#include <QPushButton>

namespace tarvex {

// A button of the panel: Space presses it as everywhere, and so does Enter, which a button outside a dialog
// leaves to its window.
class PanelButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Whether a key press is Enter (either key) without modifiers other than the keypad's.
bool IsEnterKey(const QKeyEvent& event);

} // namespace tarvex
