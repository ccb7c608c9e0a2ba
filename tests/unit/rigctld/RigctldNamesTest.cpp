#include "rig/rigctld/RigctldNames.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(RigctldNames, ModeCodesWriteBackTheModeAndPassbandTheyWereReadFrom) {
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
