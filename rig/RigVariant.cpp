#include "rig/RigVariant.h"

#include "rig/RigError.h"

namespace tarvex {

RigVariant RigVariant::ByteArray(std::string_view bytes) {
    VariantArray array;
    array.bounds = {ArrayBound{0, static_cast<std::uint32_t>(bytes.size())}};
    array.elementSize = 1;
    array.data.assign(bytes.begin(), bytes.end());
    return RigVariant(std::move(array));
}

std::int32_t RigVariant::ToInt() const {
    if (const auto* value = std::get_if<std::int32_t>(&value_))
        return *value;
    if (IsEmpty())
        return 0;
    throw RigError("Invalid variant type conversion");
}

} // namespace tarvex
