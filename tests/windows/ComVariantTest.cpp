/*
 * Checks the conversion between RigVariant and automation VARIANTs in both directions. Outgoing
 * values pass through ToComVariant and are examined as raw VARIANT fields or, for byte arrays, as
 * a snapshot of type, bounds and bytes. Incoming values are built by hand with the automation API,
 * the way a server would build them, and go through FromComVariant. What cannot be carried over is
 * expected to raise RigError instead of arriving altered.
 */
#include "rig/com/ComVariant.h"

#include "rig/RigError.h"

#include <gtest/gtest.h>
#include <string>

namespace tarvex::com {
namespace {

struct SafeArrayShape {
    VARTYPE type = VT_EMPTY;
    UINT dimensions = 0;
    LONG lower = 0;
    LONG upper = 0;
    std::string bytes;
};

// The variant must hold a one-dimensional array of one-byte elements, because upper - lower + 1 is
// used as the byte count. An empty array with bounds 0 and -1 gives 0 bytes.
SafeArrayShape ShapeOf(const VARIANT& value) {
    SafeArrayShape shape;
    shape.type = V_VT(&value);
    SAFEARRAY* array = V_ARRAY(&value);
    shape.dimensions = SafeArrayGetDim(array);
    SafeArrayGetLBound(array, 1, &shape.lower);
    SafeArrayGetUBound(array, 1, &shape.upper);
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    shape.bytes.assign(static_cast<const char*>(data),
                       static_cast<std::size_t>(shape.upper - shape.lower + 1));
    SafeArrayUnaccessData(array);
    return shape;
}

TEST(ComVariant, ByteArraysBecomeZeroBasedSafeArraysOfBytes) {
    // The embedded NUL needs the explicit length 3 to get into the string at all, and 70000 bytes
    // are more than a 16-bit length can count.
    for (const std::string& text :
         {std::string("EX048;"), std::string(), std::string("a\0b", 3), std::string(70000, '\xA5')}) {
        SCOPED_TRACE(text.size());
        const ScopedVariant value = ToComVariant(RigVariant::ByteArray(text));
        const SafeArrayShape shape = ShapeOf(value.value());
        EXPECT_EQ(shape.type, VT_ARRAY | VT_UI1);
        EXPECT_EQ(shape.dimensions, 1u);
        EXPECT_EQ(shape.lower, 0);
        // For the empty text this expects 0 - 1 = -1, an upper bound one below the lower bound.
        EXPECT_EQ(shape.upper, static_cast<LONG>(text.size()) - 1);
        EXPECT_EQ(shape.bytes, text);
    }
}

TEST(ComVariant, ScalarsGoOutAsEmptyOrInt32) {
    EXPECT_EQ(V_VT(&ToComVariant(RigVariant()).value()), VT_EMPTY);
    const ScopedVariant integer = ToComVariant(RigVariant(-5));
    EXPECT_EQ(V_VT(&integer.value()), VT_I4);
    EXPECT_EQ(V_I4(&integer.value()), -5);
}

TEST(ComVariant, ArraysThatCannotBeSentRaise) {
    // One element of 4 bytes with 4 bytes of data: the sizes agree, so it is the element size that
    // must be refused.
    VariantArray wide{{ArrayBound{0, 1}}, 4, {1, 2, 3, 4}};
    EXPECT_THROW(ToComVariant(RigVariant(wide)), RigError);
    // Three one-byte elements are declared but only two bytes are present.
    VariantArray truncated{{ArrayBound{0, 3}}, 1, {1, 2}};
    EXPECT_THROW(ToComVariant(RigVariant(truncated)), RigError);
}

TEST(ComVariant, IncomingScalarsBecomeInt32) {
    LONG referenced = 4242;
    struct Case {
        const char* name;
        VARIANT value;
        std::int32_t expected;
    };
    // The type tag is set before assign fills the matching union member. None of these variants
    // owns memory, so they are never cleared.
    auto make = [](VARTYPE type, auto assign) {
        VARIANT value;
        VariantInit(&value);
        V_VT(&value) = type;
        assign(value);
        return value;
    };
    // Values outside the signed 32-bit range keep their low 32 bits: 0x80000000 turns into
    // INT32_MIN and 0x100000005 into 5. VARIANT_TRUE is -1, not 1. The last case stores only a
    // pointer, so referenced has to outlive the conversions.
    const Case cases[] = {
        {"I1", make(VT_I1, [](VARIANT& v) { V_I1(&v) = -5; }), -5},
        {"UI1", make(VT_UI1, [](VARIANT& v) { V_UI1(&v) = 200; }), 200},
        {"I2", make(VT_I2, [](VARIANT& v) { V_I2(&v) = -300; }), -300},
        {"UI2", make(VT_UI2, [](VARIANT& v) { V_UI2(&v) = 60000; }), 60000},
        {"I4", make(VT_I4, [](VARIANT& v) { V_I4(&v) = 14074000; }), 14074000},
        {"UI4 keeps the bit pattern", make(VT_UI4, [](VARIANT& v) { V_UI4(&v) = 0x80000000u; }), INT32_MIN},
        {"I8 keeps the low half", make(VT_I8, [](VARIANT& v) { V_I8(&v) = 0x100000005LL; }), 5},
        {"BOOL", make(VT_BOOL, [](VARIANT& v) { V_BOOL(&v) = VARIANT_TRUE; }), -1},
        {"by reference", make(VT_I4 | VT_BYREF, [&](VARIANT& v) { V_I4REF(&v) = &referenced; }), 4242},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FromComVariant(c.value), RigVariant(c.expected));
    }
}

TEST(ComVariant, IncomingTextConvertsByTheAutomationRules) {
    ScopedVariant number;
    V_VT(number.get()) = VT_BSTR;
    V_BSTR(number.get()) = SysAllocString(L"42");
    // Text that reads as a number arrives as an integer, while text without a numeric reading
    // raises below.
    EXPECT_EQ(FromComVariant(number.value()), RigVariant(42));

    ScopedVariant word;
    V_VT(word.get()) = VT_BSTR;
    V_BSTR(word.get()) = SysAllocString(L"forty-two");
    EXPECT_THROW(FromComVariant(word.value()), RigError);

    // An empty variant stays empty and does not turn into zero.
    EXPECT_TRUE(FromComVariant(ScopedVariant().value()).IsEmpty());
}

TEST(ComVariant, ByteArraysComeBackWhole) {
    for (const std::string& text : {std::string("EX048050;"), std::string(), std::string(70000, '\0')}) {
        SCOPED_TRACE(text.size());
        const RigVariant sent = RigVariant::ByteArray(text);
        ScopedVariant value = ToComVariant(sent);
        EXPECT_EQ(FromComVariant(value.value()), sent);

        // Servers may hand a variant over by reference.
        VARIANT reference;
        VariantInit(&reference);
        V_VT(&reference) = VT_VARIANT | VT_BYREF;
        // This only points at value, so it owns nothing, needs no clearing and is valid while
        // value lives.
        V_VARIANTREF(&reference) = value.get();
        EXPECT_EQ(FromComVariant(reference), sent);
    }
}

TEST(ComVariant, OtherArraysKeepDimensionsBoundsAndElementSize) {
    // SAFEARRAYBOUND names the element count first and the lower bound second, the reverse of
    // ArrayBound: {2, -1} here is expected back as {-1, 2}.
    SAFEARRAYBOUND bounds[] = {{2, -1}, {3, 5}};
    SAFEARRAY* array = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(array, nullptr);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    for (LONG i = 0; i < 6; ++i)
        static_cast<LONG*>(data)[i] = 0x01010101 * (i + 1);
    SafeArrayUnaccessData(array);
    ScopedVariant value;
    V_VT(value.get()) = VT_ARRAY | VT_I4;
    V_ARRAY(value.get()) = array;

    const RigVariant received = FromComVariant(value.value());
    ASSERT_NE(received.Array(), nullptr);
    const VariantArray& got = *received.Array();
    EXPECT_EQ(got.bounds, (std::vector<ArrayBound>{{-1, 2}, {5, 3}}));
    EXPECT_EQ(got.elementSize, 4u);
    // 2 * 3 elements of 4 bytes make 24; byte 20 opens the last element, whose bytes are all 6.
    ASSERT_EQ(got.data.size(), 24u);
    EXPECT_EQ(got.data[0], 1);
    EXPECT_EQ(got.data[20], 6);
}

} // namespace
} // namespace tarvex::com
