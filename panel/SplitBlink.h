#pragma once

#include "panel/PanelColours.h"

namespace tarvex {

enum class BlinkTimer { Timer1, Timer2 };

// The window side of the split blink: its two window timers and the split status label (Label7).
class IBlinkDriver {
public:
    virtual ~IBlinkDriver() = default;
    // Window-timer rule: a different interval restarts the timer, the same one leaves it undisturbed, 0
    // stops.
    virtual void SetBlinkInterval(BlinkTimer timer, int ms) = 0;
    virtual void SetSplitStatusColours(PanelColour background, PanelColour text) = 0;
};

// The two halves of the blink. Each hands over to the other timer and never stops its own, so once both run
// the one served first restarts the other and drops that timer's pending tick.
void Timer1Timer(IBlinkDriver& driver); // Timer2 <- 0; red background, black text; Timer2 <- 500
void Timer2Timer(IBlinkDriver& driver); // Timer1 <- 0; black background, red text; Timer1 <- 500

} // namespace tarvex
