#pragma once

#include "app/PanelButton.h"
#include "app/PanelLabel.h"
#include "app/PowerBar.h"
#include "panel/PanelColours.h"

#include <QColor>
#include <QSize>
#include <array>
#include <string>

namespace tarvex {

// The panel's controls, created at their design places with their design contents, colours and fonts. Each
// control's objectName is its component name.
struct PanelControls {
    PowerBar* ProgressBar1;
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

// The steps of the step buttons Button8 .. Button11, in Hz.
inline constexpr std::array<std::int32_t, 4> StepDeltas{-1000, -100, 100, 1000};

// Fills client (281 x 73, black) with the panel's controls. The keyboard reaches the bar, the power buttons,
// the readouts that act on a click (VFO A, split, VFO B) and the step buttons, in that order; each control
// has a name a screen reader can say.
PanelControls CreatePanelControls(QWidget& client);

QColor ToQColor(PanelColour colour);
void SetTextColour(QWidget& widget, const QColor& colour);
void SetBackgroundColour(QWidget& widget, const QColor& colour);
// Gives the control this name for assistive technology. Each change is an event that a screen reader may
// announce, so an unchanged name is left alone.
void SetSpokenName(QWidget& widget, const std::string& name);

} // namespace tarvex
