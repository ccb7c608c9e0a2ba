/*
 * Reads text as a signed 32-bit integer, decimal or, after "$", hexadecimal; the throwing form
 * rests on the one that returns nothing.
 */
#include "settings/IntegerText.h"

#include <cctype>

namespace tarvex {

ConversionError::ConversionError(std::string_view text)
    : std::runtime_error("'" + std::string(text) + "' is not a valid integer value") {}

namespace {

int DigitValue(char c, int base) {
    // The character functions are undefined for negative char values, so bytes above 127 are
    // converted first.
    const auto u = static_cast<unsigned char>(c);
    int value = -1;
    if (std::isdigit(u))
        value = c - '0';
    else if (base == 16 && std::isxdigit(u))
        value = std::tolower(u) - 'a' + 10;
    return value < base ? value : -1;
}

} // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    // Blank text, a lone sign or a lone "$" has no digits.
    if (i == text.size())
        return std::nullopt;

    constexpr std::int64_t limit = std::int64_t{INT32_MAX} + 1; // |INT32_MIN|
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checked at each digit, so the 64-bit product cannot overflow; "$FFFFFFFF" is refused,
        // not read as -1.
        if (magnitude > limit)
            return std::nullopt;
    }
    // 2147483648 fits only with a minus sign.
    if (!negative && magnitude == limit)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t StrToInt(std::string_view text) {
    if (auto value = TryStrToInt(text))
        return *value;
    throw ConversionError(text);
}

} // namespace tarvex
