#include "settings/dialog/PowerButtonOrder.h"

#include "settings/IntegerText.h"

namespace tarvex {

void OrderPowerButtonValues(PowerButtonValues& values) {
    PowerButtonValues ordered = values;
    // Start the scan again after every change; it ends because every change lowers a value.
    int n = 2;
    while (n <= PowerButtonValues::Count) {
        if (StrToInt(ordered[n - 1]) > StrToInt(ordered[n])) {
            ordered[n - 1] = ordered[n];
            n = 2;
        } else {
            ++n;
        }
    }
    values = ordered;
}

} // namespace tarvex
