#include "rig/RigVariant.h"

#include "rig/RigError.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(RigVariantTest, ByteArrayIsOneDimensionalAndZeroBased) {
    const auto variant = RigVariant::ByteArray(std::string_view("EX\0;", 4));
    ASSERT_NE(variant.Array(), nullptr);
    const auto& array = *variant.Array();
    EXPECT_EQ(array.bounds, (std::vector<ArrayBound>{{0, 4}}));
    EXPECT_EQ(array.elementSize, 1u);
    EXPECT_EQ(array.data, (std::vector<std::uint8_t>{'E', 'X', 0, ';'}));
}

TEST(RigVariantTest, EmptyTextGivesAnArrayWithoutElements) {
    const auto variant = RigVariant::ByteArray("");
    ASSERT_NE(variant.Array(), nullptr);
    EXPECT_EQ(variant.Array()->bounds, (std::vector<ArrayBound>{{0, 0}}));
}

TEST(RigVariantTest, IntegerConversion) {
    EXPECT_EQ(RigVariant(-7).ToInt(), -7);
    EXPECT_EQ(RigVariant().ToInt(), 0);
    EXPECT_THROW(RigVariant::ByteArray("1").ToInt(), RigError);
}

} // namespace
} // namespace tarvex
