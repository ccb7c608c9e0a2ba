/*
 * Checks the panel functions that need no rig: two formatters that turn numbers into display text,
 * and two predicates that decide whether an event causes a refresh. The formatters run through
 * tables of exact strings that include the extremes of their integer types.
 */
#include "panel/Readout.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace tarvex {
namespace {

TEST(ReadoutTextTest, FormatFrequency) {
    // The rows fit a rule of character positions: dots go in after the second and fifth places,
    // then the tenth character is removed. So 14074000 becomes 14.074.000 and then 14.074.00.
    // Shorter numbers get a leading blank, and a minus sign takes that place.
    const std::pair<std::int32_t, const char*> cases[] = {
        {14074000, "14.074.00"},
        {7074000, " 7.074.00"},
        {0, " 0"},
        {144300000, "14.430.000"},
        {475000, " 4.750.00"},
        {99999999, "99.999.99"},
        {12345, " 1.234.5"},
        {99, " 9.9"},
        {-7074000, "-7.074.00"},
        {std::numeric_limits<std::int32_t>::max(), "21.474.8347"},
        {std::numeric_limits<std::int32_t>::min(), "-2.147.48648"},
    };
    for (const auto& [hz, text] : cases) {
        SCOPED_TRACE(hz);
        EXPECT_EQ(FormatFrequency(hz), text);
    }
}

TEST(ReadoutTextTest, FormatSplitOffset) {
    constexpr std::int64_t int32Span =
        std::int64_t{std::numeric_limits<std::int32_t>::max()} - std::numeric_limits<std::int32_t>::min();
    // An offset of exactly 2000000 either way is still shown; one more gives the band text. The
    // smallest 64-bit value has no positive counterpart, so negating it before the range check
    // would overflow.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 Hz"},
        {-500, "-500 Hz"},
        {999, "999 Hz"},
        {-999, "-999 Hz"},
        {1000, "1.000 Hz"},
        {-1000, "-1.000 Hz"},
        {-1500, "-1.500 Hz"},
        {123456, "123.456 Hz"},
        {-123456, "-123.456 Hz"},
        {1999999, "1.999.999 Hz"},
        {2000000, "2.000.000 Hz"},
        {-2000000, "-2.000.000 Hz"},
        {2000001, "Cross Band!"},
        {-2000001, "Cross Band!"},
        {int32Span, "Cross Band!"},
        {-int32Span, "Cross Band!"},
        {std::numeric_limits<std::int64_t>::max(), "Cross Band!"},
        {std::numeric_limits<std::int64_t>::min(), "Cross Band!"},
    };
    for (const auto& [offset, text] : cases) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(FormatSplitOffset(offset), text);
    }
}

TEST(ReadoutTextTest, OnlyTheFollowedRigsParameterChangesRefresh) {
    for (const std::int32_t followed : {1, 2}) {
        for (const std::int32_t rig : {1, 2, 0, -1}) {
            SCOPED_TRACE(std::to_string(rig) + " of a panel following " + std::to_string(followed));
            // A status change refreshes for whatever rig number it carries, while a parameter
            // change must name the followed rig: rig 2 on a panel following 1 gives true here and
            // false below.
            EXPECT_TRUE(RefreshesOnStatusChange(rig));
            EXPECT_EQ(RefreshesOnParamsChange(rig, followed), rig == followed);
        }
    }
}

} // namespace
} // namespace tarvex
