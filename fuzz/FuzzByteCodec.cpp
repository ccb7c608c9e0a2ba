// The byte codec over any variant: empty, integer, or an array of any shape whose data may be shorter
// than its bounds promise. VarArrayToStr must give the bytes of a one-dimensional zero-based array and ""
// for anything else, and StrToVarArray must round-trip any text.
#include "power/ByteCodec.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace {

using tarvex::ArrayBound;
using tarvex::RigVariant;
using tarvex::VariantArray;

RigVariant MakeVariant(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return {};
    case 1:
        return RigVariant(input.ConsumeIntegral<std::int32_t>());
    default:
        break;
    }
    VariantArray array;
    const int dimensions = input.ConsumeIntegralInRange(0, 3);
    for (int d = 0; d < dimensions; ++d) {
        // Mostly small counts; now and then one far past the data.
        const std::int32_t lowerBound = input.ConsumeBool() ? 0 : input.ConsumeIntegral<std::int32_t>();
        const std::uint32_t count = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::uint32_t>(0, 64)
                                                        : input.ConsumeIntegral<std::uint32_t>();
        array.bounds.push_back(ArrayBound{lowerBound, count});
    }
    array.elementSize = input.ConsumeIntegralInRange<std::size_t>(0, 8);
    const std::string bytes = input.ConsumeRandomLengthString(256);
    array.data.assign(bytes.begin(), bytes.end());
    return RigVariant(std::move(array));
}

std::string ExpectedText(const RigVariant& value, bool& expectMessage) {
    expectMessage = false;
    const VariantArray* array = value.Array();
    if (array == nullptr || array->bounds.size() != 1 || array->bounds.front().lowerBound != 0)
        return {};
    const std::uint32_t count = array->bounds.front().count;
    expectMessage = count > array->data.size();
    const std::size_t readable = expectMessage ? array->data.size() : count;
    return {array->data.begin(), array->data.begin() + static_cast<std::ptrdiff_t>(readable)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);

    const RigVariant value = MakeVariant(input);
    int messages = 0;
    const auto countMessage = [&messages](const std::string&) { ++messages; };
    bool expectMessage = false;
    const std::string expected = ExpectedText(value, expectMessage);
    if (tarvex::VarArrayToStr(value, countMessage) != expected || messages != (expectMessage ? 1 : 0))
        std::abort();

    const std::string text = input.ConsumeRemainingBytesAsString();
    messages = 0;
    if (tarvex::VarArrayToStr(tarvex::StrToVarArray(text, countMessage), countMessage) != text ||
        messages != 0)
        std::abort();
    return 0;
}
