/*
 * Checks where a wattage lands on the power bar, which the seven button values cut into segments,
 * and the rounding behind it. PlacePowerOnBar walks the buttons in order and reports a position
 * after each one, so the tests collect the positions: the last is where the bar ends up, the whole
 * list shows how the walk got there.
 */
#include "power/PowerMeter.h"

#include "settings/IntegerText.h"

#include <array>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using Buttons = std::array<const char*, PowerButtonValues::Count>;

PowerButtonValues MakeButtons(const Buttons& values) {
    PowerButtonValues buttons;
    // Buttons are numbered from 1 while the array starts at 0, hence the shift.
    for (int button = 1; button <= PowerButtonValues::Count; ++button)
        buttons[button] = values[static_cast<std::size_t>(button - 1)];
    return buttons;
}

const Buttons Spread{"5", "10", "20", "40", "60", "80", "100"};
const Buttons AllDefault{"100", "100", "100", "100", "100", "100", "100"};

struct BarCase {
    const char* name;
    Buttons buttons;
    std::int32_t watts;
    int expected;
};

void PrintTo(const BarCase& barCase, std::ostream* out) {
    *out << barCase.name;
}

// A segment is 10000 / 7 long, rounded to 1429, and excludes its lower value. For 50 W between 40
// and 60, four full segments give 5716, the step per watt is 1429 / 20, rounded to 71, and 10 * 71
// brings it to 6426. Rounded steps also explain 1430 for a full first segment, 5 * 286.
const BarCase BarCases[] = {
    {"MiddleSegment", Spread, 50, 4 * 1429 + 10 * 71},
    {"FirstSegment", Spread, 5, 1430},
    {"TopOfLastSegment", Spread, 100, 9994},
    {"ZeroMatchesNoSegment", Spread, 0, 0},
    {"AboveAllButtonsMatchesNoSegment", Spread, 120, 0},
    {"NegativeMatchesNoSegment", Spread, -5, 0},
    // Equal neighbours leave an empty segment that nothing can fall into.
    {"AllButtonsEqual", AllDefault, 50, 700},
    {"AllButtonsEqualAtTheirValue", AllDefault, 100, 1400},
    // 1429 / 2 = 714.5 rounds to the even 714.
    {"ExactHalfRoundsToEven", {"2", "10", "20", "40", "60", "80", "100"}, 1, 714},
    // A wide last segment rounds its step up past the bar's end.
    {"StopsAtTheBarMaximum", {"10", "20", "30", "40", "50", "100", "2100"}, 2100, PowerBarMaximum},
    // The widest possible segment: its width does not fit 32 bits.
    {"WidestSegment",
     {"-2147483648", "2147483647", "2147483647", "2147483647", "2147483647", "2147483647", "2147483647"},
     2147483647,
     1429},
};

class PowerBarTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(PowerBarTest, EndsAtThePositionOfTheLastMatchingSegment) {
    std::vector<int> positions;
    PlacePowerOnBar(GetParam().watts, MakeButtons(GetParam().buttons),
                    [&](int position) { positions.push_back(position); });
    ASSERT_EQ(positions.size(), static_cast<std::size_t>(PowerButtonValues::Count));
    EXPECT_EQ(positions.back(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PowerBarTest, ::testing::ValuesIn(BarCases));

TEST(PowerBar, IsSetAfterEachButton) {
    std::vector<int> positions;
    PlacePowerOnBar(50, MakeButtons(Spread), [&](int position) { positions.push_back(position); });
    // Buttons whose segment does not match repeat the position so far: 0 until the 60 W button,
    // then 6426.
    EXPECT_THAT(positions, ElementsAre(0, 0, 0, 0, 6426, 6426, 6426));
}

TEST(PowerBar, ButtonThatIsNoNumberStopsAfterTheButtonsBeforeIt) {
    std::vector<int> positions;
    const PowerButtonValues buttons = MakeButtons({"5", "10", "x", "40", "60", "80", "100"});
    try {
        // Values are converted during the walk, so the two buttons before x have already reported
        // 5 * 286 = 1430 when the error is raised.
        PlacePowerOnBar(5, buttons, [&](int position) { positions.push_back(position); });
        FAIL() << "no error raised";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "'x' is not a valid integer value");
    }
    EXPECT_THAT(positions, ElementsAre(1430, 1430));
}

TEST(RoundHalfEven, RoundsToNearestAndHalvesToEven) {
    struct Case {
        std::int64_t numerator, denominator, expected;
    };
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4. The last denominator is the width of
    // the widest segment, too large for a signed 32-bit integer.
    const std::vector<Case> cases{{10000, 7, 1429}, {1429, 20, 71}, {1429, 5, 286}, {1429, 2, 714},
                                  {5, 2, 2},        {7, 2, 4},      {0, 3, 0},      {1429, 4294967295, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfEven(c.numerator, c.denominator), c.expected)
            << c.numerator << "/" << c.denominator;
}

} // namespace
} // namespace tarvex
