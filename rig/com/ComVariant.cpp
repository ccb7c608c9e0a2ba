#include "rig/com/ComVariant.h"

#include "rig/RigError.h"
#include "rig/com/ComError.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace tarvex::com {

namespace {

// Access to a safe array's elements for one scope.
class ArrayDataLock {
public:
    explicit ArrayDataLock(SAFEARRAY* array) : array_(array) {
        CheckResult(SafeArrayAccessData(array_, &data_), "Locking an array");
    }
    ~ArrayDataLock() { SafeArrayUnaccessData(array_); }
    ArrayDataLock(const ArrayDataLock&) = delete;
    ArrayDataLock& operator=(const ArrayDataLock&) = delete;

    void* data() const { return data_; }

private:
    SAFEARRAY* array_;
    void* data_ = nullptr;
};

std::size_t ElementCount(const std::vector<ArrayBound>& bounds) {
    std::size_t count = 1;
    for (const auto& bound : bounds)
        count *= bound.count;
    return count;
}

SAFEARRAY* ToSafeArray(const VariantArray& array) {
    if (array.elementSize != 1)
        throw RigError("Only byte arrays can be sent to the rig server");
    if (array.bounds.empty() || array.data.size() != ElementCount(array.bounds))
        throw RigError("The byte array's size does not match its bounds");

    std::vector<SAFEARRAYBOUND> bounds;
    for (const auto& bound : array.bounds)
        bounds.push_back(SAFEARRAYBOUND{bound.count, bound.lowerBound});
    SAFEARRAY* safeArray = SafeArrayCreate(VT_UI1, static_cast<UINT>(bounds.size()), bounds.data());
    if (!safeArray)
        throw RigError("Creating a byte array failed: " + DescribeResult(E_OUTOFMEMORY));
    if (!array.data.empty()) {
        try {
            ArrayDataLock lock(safeArray);
            std::memcpy(lock.data(), array.data.data(), array.data.size());
        } catch (...) {
            SafeArrayDestroy(safeArray);
            throw;
        }
    }
    return safeArray;
}

VariantArray FromSafeArray(SAFEARRAY* safeArray) {
    VariantArray array;
    array.elementSize = SafeArrayGetElemsize(safeArray);
    const UINT dimensions = SafeArrayGetDim(safeArray);
    for (UINT dimension = 1; dimension <= dimensions; ++dimension) {
        LONG lower = 0;
        LONG upper = 0;
        CheckResult(SafeArrayGetLBound(safeArray, dimension, &lower), "Reading an array's bounds");
        CheckResult(SafeArrayGetUBound(safeArray, dimension, &upper), "Reading an array's bounds");
        const std::int64_t count = std::int64_t{upper} - lower + 1;
        array.bounds.push_back(ArrayBound{lower, static_cast<std::uint32_t>(count > 0 ? count : 0)});
    }
    const std::size_t size = ElementCount(array.bounds) * array.elementSize;
    if (size > 0) {
        ArrayDataLock lock(safeArray);
        const auto* bytes = static_cast<const std::uint8_t*>(lock.data());
        array.data.assign(bytes, bytes + size);
    }
    return array;
}

// Integer types keep their low 32 bits, as 32-bit parameter masks need; nullopt for anything else.
std::optional<std::int32_t> IntegerValue(const VARIANT& value) {
    switch (V_VT(&value)) {
    case VT_I1:
        return V_I1(&value);
    case VT_UI1:
        return V_UI1(&value);
    case VT_I2:
        return V_I2(&value);
    case VT_UI2:
        return V_UI2(&value);
    case VT_I4:
        return V_I4(&value);
    case VT_UI4:
        return static_cast<std::int32_t>(V_UI4(&value));
    case VT_INT:
        return V_INT(&value);
    case VT_UINT:
        return static_cast<std::int32_t>(V_UINT(&value));
    case VT_I8:
        return static_cast<std::int32_t>(V_I8(&value));
    case VT_UI8:
        return static_cast<std::int32_t>(V_UI8(&value));
    default:
        return std::nullopt;
    }
}

} // namespace

ScopedVariant ToComVariant(const RigVariant& value) {
    ScopedVariant result;
    if (const auto* array = value.Array()) {
        V_ARRAY(result.get()) = ToSafeArray(*array);
        V_VT(result.get()) = VT_ARRAY | VT_UI1;
    } else if (value.IsInteger()) {
        V_I4(result.get()) = value.ToInt();
        V_VT(result.get()) = VT_I4;
    }
    return result;
}

RigVariant FromComVariant(const VARIANT& value) {
    // The variant functions take their source as non-const but leave it unchanged.
    ScopedVariant direct;
    CheckResult(VariantCopyInd(direct.get(), const_cast<VARIANT*>(&value)), "Reading a variant");
    const VARIANT& plain = direct.value();

    if (V_VT(&plain) == VT_EMPTY)
        return {};
    if (V_VT(&plain) & VT_ARRAY)
        return RigVariant(FromSafeArray(V_ARRAY(&plain)));
    if (const auto integer = IntegerValue(plain))
        return *integer;

    ScopedVariant converted;
    CheckResult(VariantChangeType(converted.get(), const_cast<VARIANT*>(&plain), 0, VT_I4),
                "Converting a variant to an integer");
    return static_cast<std::int32_t>(V_I4(converted.get()));
}

} // namespace tarvex::com
