/*
 * Checks the conversion of text to 32-bit integers in its two forms: TryStrToInt reports bad text
 * as an empty optional, StrToInt by throwing ConversionError.
 */
#include "settings/IntegerText.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(IntegerTextTest, ValidForms) {
    // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit int
    // before the minus applies.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"9", 9},
        {"  42", 42},
        {"\t7", 7},
        {"+5", 5},
        {"-5", -5},
        {"$0C", 12},
        {"-$10", -16},
        {"$7fffffff", 2147483647},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"007", 7},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TryStrToInt(text), value);
        EXPECT_EQ(StrToInt(text), value);
    }
}

TEST(IntegerTextTest, InvalidForms) {
    // Blanks may lead but not trail. $80000000 is 2147483648, one too many, and must not wrap to a
    // negative number.
    for (const char* text : {"", " ", "abc", "12a", "12 ", "2147483648", "-2147483649", "$", "$80000000",
                             "0x0C", "+", "--5", "1.5", "99999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TryStrToInt(text).has_value());
    }
}

TEST(IntegerTextTest, ConversionErrorNamesTheText) {
    try {
        StrToInt("5W");
        FAIL() << "no error raised";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "'5W' is not a valid integer value");
    }
}

} // namespace
} // namespace tarvex
