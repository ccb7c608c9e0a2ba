#pragma once

#include "settings/RigSettings.h"

#include <cstdint>
#include <functional>

namespace tarvex {

inline constexpr int PowerBarMaximum = 10000;

// Rounds numerator / denominator (numerator >= 0, denominator > 0) to the nearest whole number, exact halves
// to the even one.
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator);

// Places a power reading on the power bar. The seven button wattages split the bar into seven equal
// segments and the reading sits linearly inside the segment (lo, hi] it falls in; a reading in no segment
// gives 0. The bar is set after each button is looked at, so a button that is not a whole number raises
// ConversionError with the bar left where the buttons before it put it.
void PlacePowerOnBar(std::int32_t watts, const PowerButtonValues& buttons,
                     const std::function<void(int position)>& setBarPosition);

} // namespace tarvex
