// The step buttons and the SPLIT tag with VFO B receiving, through a real rigctld, with the default split
// inversion setting: rigctld's split names its transmit VFO, so nothing may be inverted.

#include "tests/integration/panel/LivePanel.h"

#include <QLabel>
#include <QTest>
#include <algorithm>
#include <gmock/gmock.h>
#include <regex>

namespace tarvex::test {
namespace {

using ::testing::IsEmpty;

struct StepCase {
    const char* button;
    const char* freqA;
};

void PrintTo(const StepCase& step, std::ostream* out) {
    *out << step.button;
}

class StepFromVfoBTest : public LivePanelTest, public ::testing::WithParamInterface<StepCase> {
protected:
    void Click(const char* control) { QTest::mouseClick(&Get<QWidget>(control), Qt::LeftButton); }

    // Whether a transmit-VFO write reached the radio after the VFO A write of freqA.
    bool SplitRequestedAfter(const std::string& freqA) const {
        static const std::regex transmitVfoWrite("FT[0-9];");
        const auto trace = radio->TraceCommands();
        const auto write = std::find(trace.begin(), trace.end(), "FA0" + freqA + ";");
        return std::any_of(write, trace.end(), [](const std::string& command) {
            return std::regex_match(command, transmitVfoWrite);
        });
    }
};

// rigctld keeps the current VFO itself and reports a split whenever the radio's transmit VFO differs from
// it, so the SPLIT tag first ends that; then a step puts VFO A, the transmit VFO, one step away from VFO B
// and asks for split on; the SPLIT tag ends the split again.
TEST_P(StepFromVfoBTest, OpensASplitOnVfoAAndTheSplitTagEndsIt) {
    radio->Dial('A', 14074000);
    radio->Dial('B', 14074000);
    ASSERT_NO_FATAL_FAILURE(Start("[Split]\nInverted=1\n"));
    Click("Label6");
    ASSERT_TRUE(WaitUntil([&] { return TextColour(Get<QLabel>("Label8")) == QColor(0x00FF00); }))
        << "VFO B never showed as receiving";

    // rigctld 4.5 ends it by moving the transmitter to VFO B, 4.6 and later by moving it to VFO A: what
    // counts is a transmit-VFO write and the split shown off.
    const std::size_t before = radio->TraceCommands().size();
    Click("Label1");
    ASSERT_TRUE(WaitUntil([&] {
        const auto trace = radio->TraceCommands();
        return std::any_of(trace.begin() + static_cast<std::ptrdiff_t>(std::min(before, trace.size())),
                           trace.end(),
                           [](const std::string& command) {
                               return command.rfind("FT", 0) == 0 && command.size() == 4;
                           }) &&
               Text("Label7") == "OFF";
    })) << radio->State()
        << ", split text " << Text("Label7").toStdString();

    Click(GetParam().button);
    ASSERT_TRUE(WaitUntil([&] { return radio->StateValue("freqA") == GetParam().freqA; })) << radio->State();
    EXPECT_EQ(radio->StateValue("freqB"), "14074000");
    ASSERT_TRUE(WaitUntil([&] { return SplitRequestedAfter(GetParam().freqA) && Text("Label7") != "OFF"; }))
        << "no split after the step: " << radio->State();

    Click("Label1");
    ASSERT_TRUE(WaitUntil([&] { return Text("Label7") == "OFF"; })) << radio->State();
    EXPECT_EQ(radio->StateValue("freqA"), GetParam().freqA);
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, StepFromVfoBTest,
                         ::testing::Values(StepCase{"Button8", "14073000"}, StepCase{"Button9", "14073900"},
                                           StepCase{"Button10", "14074100"},
                                           StepCase{"Button11", "14075000"}),
                         [](const auto& param) { return std::string(param.param.button); });

} // namespace
} // namespace tarvex::test
