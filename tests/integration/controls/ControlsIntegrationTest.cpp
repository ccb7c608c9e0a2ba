/*
 * Clicks the panel's step buttons and its SPLIT tag, and checks which CAT writes reach the
 * simulated radio and in what order. Each test sets the radio's state before the panel starts,
 * counts the writes already traced, clicks, and waits until the radio and the panel show the
 * result. Only the writes after that count are compared, so what start-up sent does not matter.
 */
#include "rig/ParamCodes.h"
#include "tests/integration/panel/LivePanel.h"

#include <QLabel>
#include <QTest>
#include <gmock/gmock.h>
#include <regex>

namespace tarvex::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The frequency, split and VFO writes that reached the radio, in order.
std::vector<std::string> CatWrites(const SimulatedRadio& radio) {
    // The whole command must match, so a read without a value, such as "FA;" or "FT;", is left out
    // and polling does not disturb the list.
    static const std::regex write("(FA|FB)[0-9]{9};|FT[23];|MD0[0-9A-F];|VS[01];");
    std::vector<std::string> writes;
    for (const std::string& command : radio.TraceCommands())
        if (std::regex_match(command, write))
            writes.push_back(command);
    return writes;
}

struct StepCase {
    const char* button;
    std::vector<std::string> writes;
    // As the radio's state gives it, without the zero padding of the CAT write: "14073000" here,
    // "FB014073000;" there.
    const char* freqB;
};

void PrintTo(const StepCase& step, std::ostream* out) {
    *out << step.button;
}

class StepButtonTest : public LivePanelTest, public ::testing::WithParamInterface<StepCase> {};

// Split off, receiving and sending on VFO A at 14.074 MHz: each step button opens a split with VFO B one
// step away.
TEST_P(StepButtonTest, OpensASplitWithTheRightCatWritesInOrder) {
    radio->Dial('A', 14074000);
    radio->Dial('B', 14074000);
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::size_t before = CatWrites(*radio).size();
    QTest::mouseClick(&Get<QWidget>(GetParam().button), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return radio->StateValue("split") == "on"; }));
    ASSERT_TRUE(WaitUntil([&] { return radio->StateValue("freqB") == GetParam().freqB; }));

    const auto all = CatWrites(*radio);
    // An exact match: an extra or swapped write fails. VFO B is set before FT3 turns the split on.
    EXPECT_THAT(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
                ElementsAreArray(GetParam().writes));
    EXPECT_EQ(radio->StateValue("freqA"), "14074000");
    EXPECT_EQ(radio->StateValue("vfo"), "A");
    ASSERT_TRUE(WaitUntil([&] { return Get<QLabel>("Label7").text() != "OFF"; }));
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// The steps from 14074000 are -1000, -100, +100 and +1000 Hz.
INSTANTIATE_TEST_SUITE_P(Buttons, StepButtonTest,
                         ::testing::Values(StepCase{"Button8", {"FB014073000;", "FT3;"}, "14073000"},
                                           StepCase{"Button9", {"FB014073900;", "FT3;"}, "14073900"},
                                           StepCase{"Button10", {"FB014074100;", "FT3;"}, "14074100"},
                                           StepCase{"Button11", {"FB014075000;", "FT3;"}, "14075000"}),
                         [](const auto& param) { return std::string(param.param.button); });

// With the split running (receive A, transmit B), a step moves VFO B; the SPLIT tag then ends the split.
TEST_F(LivePanelTest, InASplitAStepMovesTheTransmitVfoAndTheSplitTagEndsIt) {
    radio->Dial('A', 7074000);
    radio->Dial('B', 7076000);
    radio->SetSplit(true);
    ASSERT_NO_FATAL_FAILURE(Start());
    // 7076000 - 7074000 = 2000 Hz. Clicking before the panel knows of the split could test opening
    // one instead.
    ASSERT_TRUE(WaitUntil([&] { return Get<QLabel>("Label7").text() == "2.000 Hz"; }));
    const std::size_t before = CatWrites(*radio).size();

    QTest::mouseClick(&Get<QWidget>("Button9"), Qt::LeftButton);
    // 7076000 - 100: the step counts from VFO B; from VFO A it would give 7073900.
    ASSERT_TRUE(WaitUntil([&] { return radio->StateValue("freqB") == "7075900"; }));
    ASSERT_TRUE(WaitUntil([&] { return Get<QLabel>("Label7").text() == "1.900 Hz"; }));
    QTest::mouseClick(&Get<QWidget>("Label1"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return radio->StateValue("split") == "off"; }));
    ASSERT_TRUE(WaitUntil([&] { return Get<QLabel>("Label7").text() == "OFF"; }));

    const auto all = CatWrites(*radio);
    // No FT3 here, since the split was already on.
    EXPECT_THAT(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
                ElementsAreArray({"FB007075900;", "FT2;"}));
    EXPECT_EQ(radio->StateValue("freqA"), "7074000");
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

} // namespace
} // namespace tarvex::test
