#include "power/PowerMeter.h"

#include "settings/IntegerText.h"

#include <algorithm>

namespace tarvex {

std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    const std::int64_t twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

void PlacePowerOnBar(std::int32_t watts, const PowerButtonValues& buttons,
                     const std::function<void(int position)>& setBarPosition) {
    const std::int64_t segment = RoundHalfEven(PowerBarMaximum, PowerButtonValues::Count);
    std::int64_t position = 0;
    for (int button = 1; button <= PowerButtonValues::Count; ++button) {
        const std::int64_t hi = StrToInt(buttons[button]);
        const std::int64_t lo = button == 1 ? 0 : StrToInt(buttons[button - 1]);
        // lo < watts <= hi also keeps the step's divisor above zero.
        if (lo < watts && watts <= hi) {
            const std::int64_t step = RoundHalfEven(segment, hi - lo);
            position = (button - 1) * segment + (watts - lo) * step;
        }
        // 64-bit arithmetic cannot overflow for 32-bit wattages; the bar shows 0 .. maximum.
        setBarPosition(static_cast<int>(std::clamp<std::int64_t>(position, 0, PowerBarMaximum)));
    }
}

} // namespace tarvex
