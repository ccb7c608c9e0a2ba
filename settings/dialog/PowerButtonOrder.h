#pragma once

#include "settings/RigSettings.h"

namespace tarvex {

// Lowers each wattage to the smallest of itself and those of the buttons after it, so that the values never
// decrease from button 1 to button 7; a lowered value takes the other value's text as it is. Raises
// ConversionError when a value is not a whole number, leaving `values` untouched.
void OrderPowerButtonValues(PowerButtonValues& values);

} // namespace tarvex
