#pragma once

#include "app/PanelLabel.h"
#include "panel/PanelColours.h"

#include <QColor>
#include <QProgressBar>
#include <QPushButton>
#include <QSize>
#include <array>

namespace tarvex {

// The panel's controls, created at their design places with their design contents, colours and fonts. Each
// control's objectName is its component name.
struct PanelControls {
    QProgressBar* ProgressBar1;
    std::array<QPushButton*, 7> powerButtons; // Button1 .. Button7, tags 1 .. 7
    std::array<QPushButton*, 4> stepButtons;  // Button8 .. Button11, tag 0
    PanelLabel* Label1;                       // "SPLIT"
    PanelLabel* Label2;                       // VFO A frequency
    PanelLabel* Label3;                       // "VFO-A"
    PanelLabel* Label6;                       // VFO B frequency
    PanelLabel* Label7;                       // split status
    PanelLabel* Label8;                       // "VFO-B"
};

inline constexpr QSize PanelClientSize{281, 73};
inline constexpr const char* TagProperty = "tag";

// Fills client (281 x 73, black) with the panel's controls.
PanelControls CreatePanelControls(QWidget& client);

QColor ToQColor(PanelColour colour);
void SetTextColour(QWidget& widget, const QColor& colour);
void SetBackgroundColour(QWidget& widget, const QColor& colour);

} // namespace tarvex
