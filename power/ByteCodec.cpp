#include "power/ByteCodec.h"

#include "rig/RigError.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>

namespace tarvex {

namespace {

// The codec reports its own failures to the operator and goes on with what it has.
template <typename Work> void ShowingFailures(const ShowMessageFn& showMessage, Work work) {
    try {
        work();
    } catch (const std::exception& error) {
        showMessage(error.what());
    }
}

} // namespace

RigVariant StrToVarArray(std::string_view text, const ShowMessageFn& showMessage) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw RigError("Text too long for a variant array");
    VariantArray array;
    array.bounds = {ArrayBound{0, static_cast<std::uint32_t>(text.size())}};
    array.elementSize = 1;
    array.data.resize(text.size());

    ShowingFailures(showMessage, [&] { std::copy(text.begin(), text.end(), array.data.begin()); });
    return RigVariant(std::move(array));
}

std::string VarArrayToStr(const RigVariant& value, const ShowMessageFn& showMessage) {
    std::string text;
    const VariantArray* array = value.Array();
    if (array == nullptr || array->bounds.size() != 1 || array->bounds.front().lowerBound != 0)
        return text;

    ShowingFailures(showMessage, [&] {
        const std::uint32_t count = array->bounds.front().count;
        for (std::uint32_t index = 0; index < count; ++index) {
            if (index >= array->data.size())
                throw RigError("Variant array holds fewer bytes than its bounds promise");
            text.push_back(static_cast<char>(array->data[index]));
        }
    });
    return text;
}

} // namespace tarvex
