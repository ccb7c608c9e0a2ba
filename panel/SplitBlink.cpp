#include "panel/SplitBlink.h"

namespace tarvex {

namespace {

constexpr int BlinkHalfMs = 500;

// Stops the other timer, shows this half's colours and starts the other timer afresh.
void HandOver(IBlinkDriver& driver, BlinkTimer other, PanelColour background, PanelColour text) {
    driver.SetBlinkInterval(other, 0);
    driver.SetSplitStatusColours(background, text);
    driver.SetBlinkInterval(other, BlinkHalfMs);
}

} // namespace

void Timer1Timer(IBlinkDriver& driver) {
    HandOver(driver, BlinkTimer::Timer2, PanelColour::Red, PanelColour::Black);
}

void Timer2Timer(IBlinkDriver& driver) {
    HandOver(driver, BlinkTimer::Timer1, PanelColour::Black, PanelColour::Red);
}

} // namespace tarvex
