#include "settings/RadioPower.h"

#include <gtest/gtest.h>
#include <optional>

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

const char* const PowerReadSetsRadioNote =
    "rigctld's own power read would change this radio's power, so the panel reads it with raw CAT";

// Radios by their number in Hamlib's list (rigctl -l): the family decides, and a model of it may differ.
TEST(PowerForRadio, EachRadioGetsItsFamilysPowerSettings) {
    struct Case {
        int model;
        const char* radio;
        std::optional<RadioPower> expected;
    };
    const RadioPower kenwoodPc{PowerMode::RawCat, "PC", 6, PowerReadSetsRadioNote};
    const RadioPower yaesuPc{PowerMode::RawCat, "PC", 6, ""};
    const RadioPower server{PowerMode::Server, "", 0, ""};
    const Case cases[] = {
        {3073, "Icom IC-7300", server},
        {3087, "Xiegu X6100", server},
        {2037, "Kenwood TS-590SG", kenwoodPc},
        {2029, "Elecraft K3", kenwoodPc},
        {2036, "FlexRadio 6xxx", kenwoodPc},
        {2048, "FlexRadio/ANAN PowerSDR/Thetis", kenwoodPc},
        {1035, "Yaesu FT-991", RadioPower{PowerMode::RawCat, "EX048", 9, ""}},
        {1040, "Yaesu FTDX-101D", yaesuPc},
        {1042, "Yaesu FTDX-10", yaesuPc},
        {1044, "Yaesu FTDX-101MP", yaesuPc},
        {1020, "Yaesu FT-817, binary CAT", std::nullopt},
        {1032, "Yaesu FTDX-5000, another menu", std::nullopt},
        {23001, "Flex-radio SDR-1000, another back end", std::nullopt},
        {1, "Hamlib Dummy", std::nullopt},
        {2, "Hamlib NET rigctl", std::nullopt},
        {0, "no model", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        EXPECT_EQ(PowerForRadio(c.model), c.expected);
    }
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
