#include "rig/RigState.h"

#include "rig/ParamCodes.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(RigState, VfoPairFollowsTheTransmitVfoOnlyInSplit) {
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

TEST(RigState, APairCodeDecodesToTheVfosItWasMadeOf) {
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

} // namespace
} // namespace tarvex
