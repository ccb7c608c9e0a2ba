#include "settings/RadioPower.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// Settings an operator edited away from every default, to see what a radio's power settings replace.
RigSettings Edited() {
    RigSettings settings;
    settings.GetHeader = "ZZ1";
    settings.SetHeader = "ZZ2";
    settings.Terminator = "\r";
    settings.StrLen = 12;
    settings.Mode = PowerMode::Server;
    settings.PButton[1] = "7";
    return settings;
}

TEST(ApplyRadioPower, RawCatSetsTheCommandBothWaysWithItsEnd) {
    RigSettings settings = Edited();
    ApplyRadioPower(RadioPower{PowerMode::RawCat, "PC", 6, "note"}, settings);
    RigSettings expected = Edited();
    expected.GetHeader = "PC";
    expected.SetHeader = "PC";
    expected.Terminator = ";";
    expected.StrLen = 6;
    expected.Mode = PowerMode::RawCat;
    EXPECT_EQ(settings, expected);
}

// The raw commands stay for a later return to raw CAT.
TEST(ApplyRadioPower, TheServersControlKeepsTheRawCommands) {
    RigSettings settings = Edited();
    settings.Mode = PowerMode::RawCat;
    ApplyRadioPower(RadioPower{PowerMode::Server, "", 0, ""}, settings);
    EXPECT_EQ(settings, Edited());
}

} // namespace
} // namespace tarvex
