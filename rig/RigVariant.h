#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvex {

// One dimension of a variant array: its lower bound and its number of elements.
struct ArrayBound {
    std::int32_t lowerBound = 0;
    std::uint32_t count = 0;

    friend bool operator==(const ArrayBound&, const ArrayBound&) = default;
};

// What an automation variant array can hold: any number of dimensions, any lower bounds, elements of any
// size. `data` holds the elements of all dimensions back to back, `elementSize` bytes each.
struct VariantArray {
    std::vector<ArrayBound> bounds;
    std::size_t elementSize = 1;
    std::vector<std::uint8_t> data;

    friend bool operator==(const VariantArray&, const VariantArray&) = default;
};

// The values that cross the rig link: nothing, a 32-bit integer, or an array. Raw CAT bytes travel as a
// one-dimensional, zero-based array of unsigned bytes.
class RigVariant {
public:
    RigVariant() = default;
    RigVariant(std::int32_t value) : value_(value) {} // NOLINT: an integer argument is a variant
    explicit RigVariant(VariantArray array) : value_(std::move(array)) {}

    // A one-dimensional byte array with bounds 0 .. bytes.size() - 1 (0 .. -1 when empty).
    static RigVariant ByteArray(std::string_view bytes);

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsInteger() const { return std::holds_alternative<std::int32_t>(value_); }

    // The integer held; an empty variant converts to 0, an array raises RigError.
    std::int32_t ToInt() const;
    // The array held, or nullptr.
    const VariantArray* Array() const { return std::get_if<VariantArray>(&value_); }

    friend bool operator==(const RigVariant&, const RigVariant&) = default;

private:
    std::variant<std::monostate, std::int32_t, VariantArray> value_;
};

} // namespace tarvex
