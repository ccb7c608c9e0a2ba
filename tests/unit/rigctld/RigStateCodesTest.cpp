#include "rig/rigctld/RigStateCodes.h"

#include "rig/ParamCodes.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(RigStateCodes, VfoPairFollowsTheTransmitVfoOnlyInSplit) {
    struct Case {
        RigVfo rx;
        bool split;
        RigVfo tx;
        std::int32_t code;
    };
    const Case cases[] = {
        {RigVfo::A, false, RigVfo::A, PM_VFOAA}, {RigVfo::A, false, RigVfo::B, PM_VFOAA},
        {RigVfo::A, true, RigVfo::B, PM_VFOAB},  {RigVfo::B, true, RigVfo::A, PM_VFOBA},
        {RigVfo::B, false, RigVfo::A, PM_VFOBB}, {RigVfo::B, true, RigVfo::B, PM_VFOBB},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VfoPairCode(c.rx, c.split, c.tx), c.code);
}

TEST(RigStateCodes, APairCodeDecodesToTheVfosItWasMadeOf) {
    for (const RigVfo rx : {RigVfo::A, RigVfo::B})
        for (const RigVfo tx : {RigVfo::A, RigVfo::B}) {
            const std::optional<VfoPair> pair = DecodeVfoPair(VfoPairCode(rx, rx != tx, tx));
            ASSERT_TRUE(pair.has_value());
            EXPECT_EQ(pair->rx, rx);
            EXPECT_EQ(pair->tx, tx);
        }
    for (const std::int32_t code : {PM_VFOA, PM_VFOB, PM_SPLITON, 0})
        EXPECT_FALSE(DecodeVfoPair(code).has_value()) << code;
}

TEST(RigStateCodes, ModeCodesWriteBackTheModeAndPassbandTheyWereReadFrom) {
    for (const RigMode& mode :
         {RigMode{"USB", 2600}, RigMode{"PKTUSB", 3000}, RigMode{"CW", 0}, RigMode{"ISBLSB", 8388607}}) {
        const std::int32_t code = EncodeMode(mode);
        EXPECT_GT(code, 0);
        EXPECT_EQ(DecodeMode(code), mode) << mode.name;
    }
    EXPECT_NE(EncodeMode({"USB", 2400}), EncodeMode({"USB", 2600}));
    EXPECT_EQ(DecodeMode(EncodeMode({"USB", 9000000})), (RigMode{"USB", 0})) << "passband out of range";
    EXPECT_EQ(DecodeMode(EncodeMode({"NEWMODE", 2400})), std::nullopt) << "unknown modes cannot be written";
    EXPECT_EQ(DecodeMode(0), std::nullopt);
    EXPECT_EQ(DecodeMode(-1), std::nullopt);
    EXPECT_EQ(DecodeMode(250), std::nullopt);
}

} // namespace
} // namespace tarvex
