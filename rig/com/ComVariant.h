#pragma once

#include "rig/RigVariant.h"

#include <oaidl.h>

namespace tarvex::com {

// Owns one automation variant and clears it when done.
class ScopedVariant {
public:
    ScopedVariant() { VariantInit(&value_); }
    ~ScopedVariant() { VariantClear(&value_); }
    ScopedVariant(ScopedVariant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
    ScopedVariant& operator=(ScopedVariant&&) = delete;
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;

    VARIANT* get() { return &value_; }
    const VARIANT& value() const { return value_; }

private:
    VARIANT value_;
};

// Empty stays empty, an integer becomes VT_I4, a byte array becomes a SAFEARRAY of VT_UI1 with the same
// dimensions and bounds. Raises RigError for arrays of wider elements, which nothing sends.
ScopedVariant ToComVariant(const RigVariant& value);

// By-reference values are followed; integers of any width keep their low 32 bits; other scalars convert by
// the automation rules; arrays keep their dimensions, bounds, element size and bytes. Raises RigError.
RigVariant FromComVariant(const VARIANT& value);

} // namespace tarvex::com
