#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvex {

// Raised when a text that must be a whole number is not one.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(std::string_view text);
};

// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits; nothing after them;
// the value must fit a signed 32-bit integer.
std::optional<std::int32_t> TryStrToInt(std::string_view text);
// As TryStrToInt, raising "'<text>' is not a valid integer value" instead of giving nothing.
std::int32_t StrToInt(std::string_view text);

} // namespace tarvex
