/*
 * Checks the conversion between text and the byte arrays held in a RigVariant, in both directions.
 * The fixture hands the codec a callback that collects its messages, so the tests can tell a value
 * that quietly decodes to empty text from one that reports an error.
 */
#include "power/ByteCodec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ByteCodecTest : public ::testing::Test {
protected:
    ShowMessageFn show = [this](const std::string& message) { messages.push_back(message); };
    std::vector<std::string> messages;
};

TEST_F(ByteCodecTest, TextBecomesAZeroBasedByteArrayOfItsBytes) {
    // The s suffix keeps the length of the literal, so the text with a zero byte inside has all 4
    // bytes; its expected bound is then {0, 4}, lower bound and element count.
    for (const std::string& text : {"EX048;"s, ""s, "A\0B\xFF"s}) {
        SCOPED_TRACE(text);
        const RigVariant value = StrToVarArray(text, show);
        ASSERT_NE(value.Array(), nullptr);
        EXPECT_THAT(value.Array()->bounds,
                    ElementsAre(ArrayBound{0, static_cast<std::uint32_t>(text.size())}));
        EXPECT_EQ(value.Array()->elementSize, 1u);
        EXPECT_EQ(std::string(value.Array()->data.begin(), value.Array()->data.end()), text);
    }
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(ByteCodecTest, EveryByteValueSurvivesTheRoundTrip) {
    std::string allBytes;
    for (int byte = 0; byte < 256; ++byte)
        allBytes.push_back(static_cast<char>(byte));
    EXPECT_EQ(VarArrayToStr(StrToVarArray(allBytes, show), show), allBytes);
    EXPECT_THAT(messages, IsEmpty());
}

VariantArray Array(std::vector<ArrayBound> bounds, std::size_t elementSize, std::string data) {
    return VariantArray{std::move(bounds), elementSize, std::vector<std::uint8_t>(data.begin(), data.end())};
}

struct DecodeCase {
    const char* name;
    RigVariant value;
    std::string expected;
};

void PrintTo(const DecodeCase& decodeCase, std::ostream* out) {
    *out << decodeCase.name;
}

// A value that is no array, or whose array has not exactly one dimension starting at 0, gives
// empty text and no message. WideElements has 3 elements in 6 bytes, and the first 3 bytes come
// back: A, zero, B.
const DecodeCase DecodeCases[] = {
    {"ByteArray", RigVariant::ByteArray("EX048050;"), "EX048050;"},
    {"ZeroBytesKept", RigVariant::ByteArray("\0A\0"s), "\0A\0"s},
    {"EmptyArray", RigVariant::ByteArray(""), ""},
    {"EmptyVariant", RigVariant(), ""},
    {"Integer", RigVariant(5), ""},
    {"TwoDimensions", RigVariant(Array({{0, 2}, {0, 1}}, 1, "AB")), ""},
    {"NoDimension", RigVariant(Array({}, 1, "AB")), ""},
    {"LowerBoundOne", RigVariant(Array({{1, 2}}, 1, "AB")), ""},
    // Wide elements are still read byte by byte, as many bytes as there are elements.
    {"WideElements", RigVariant(Array({{0, 3}}, 2, "A\0B\0C\0"s)), "A\0B"s},
};

class DecodeTest : public ByteCodecTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecodeTest, ReadsOnlyOneDimensionalZeroBasedArrays) {
    EXPECT_EQ(VarArrayToStr(GetParam().value, show), GetParam().expected);
    EXPECT_THAT(messages, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeTest, ::testing::ValuesIn(DecodeCases));

TEST_F(ByteCodecTest, ArrayShorterThanItsBoundsShowsAnErrorAndGivesTheTextSoFar) {
    // The bound promises 5 elements but the data has 3 bytes: those come back and one message is
    // shown.
    const RigVariant truncated(Array({{0, 5}}, 1, "EX0"));
    EXPECT_EQ(VarArrayToStr(truncated, show), "EX0");
    EXPECT_EQ(messages.size(), 1u);
}

} // namespace
} // namespace tarvex
