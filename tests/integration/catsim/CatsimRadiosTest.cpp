// Every simulated radio behind the real rigctld for its model, driven over rigctld's protocol as the
// panel drives it: one table of radios, the same checks on each.

#include "tests/support/RigctldClient.h"
#include "tests/support/SimulatedRadio.h"
#include "tests/support/TestRadios.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvex::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

struct RadioRow {
    TestRadio radio;
    // What rigctld answers for the current VFO.
    const char* currentVfoReply;
    // How rigctld names VFO B as the split's transmit VFO.
    const char* splitTxVfoB;
    // The power read as raw CAT through W, and what the radio answers at 40 W.
    const char* rawPowerRead;
    const char* rawPowerReply;
    // What a power level read through rigctld sends the radio at 40 W.
    std::vector<std::string> levelReadCat;
};

void PrintTo(const RadioRow& row, std::ostream* out) {
    *out << row.radio.catsimName;
}

const RadioRow Radios[] = {
    {Ft991, "get_vfo:\nVFO: VFOA\nRPRT 0\n", "VFOB", "EX048; ;", "EX048040;", {"PC;"}},
    // Hamlib's Icom back end cannot read the VFO in use. The radio's answer comes after the echo of the
    // request, so the raw read waits for both (7 + 9 bytes); 40 W is level 102 of 255.
    {Ic7300,
     "get_vfo:\nRPRT -11\n",
     "VFOB",
     "\\0xFE\\0xFE\\0x94\\0xE0\\0x14\\0x0A\\0xFD 16",
     "\\0xFE\\0xFE\\0x94\\0xE0\\0x14\\0x0A\\0xFD\\0xFE\\0xFE\\0xE0\\0x94\\0x14\\0x0A\\0x01\\0x02\\0xFD",
     {"\\xFE\\xFE\\x94\\xE0\\x14\\x0A\\xFD"}},
    // Hamlib's Kenwood back end learns the power range by setting the radio to its lowest and highest
    // power, then puts the power back.
    {Ts590sg,
     "get_vfo:\nVFO: VFOA\nRPRT 0\n",
     "VFOB",
     "PC; ;",
     "PC040;",
     {"PC;", "PC000;", "PC;", "PC255;", "PC;", "PC000;", "PC040;", "ID;"}},
    {Ftdx101d, "get_vfo:\nVFO: Main\nRPRT 0\n", "Sub", "PC; ;", "PC040;", {"PC;"}},
};

class CatsimRadiosTest : public ::testing::TestWithParam<RadioRow> {
protected:
    CatsimRadiosTest() : radio_(GetParam().radio.Simulated()), rigctld_(radio_.Port()) {}

    // The CAT the radio received while action ran.
    template <typename Action> std::vector<std::string> CatOf(Action action) {
        const std::size_t before = radio_.TraceCommands().size();
        action();
        const std::vector<std::string> trace = radio_.TraceCommands();
        return {trace.begin() + static_cast<std::ptrdiff_t>(before), trace.end()};
    }

    SimulatedRadio radio_;
    RigctldClient rigctld_;
};

TEST_P(CatsimRadiosTest, ReadsEachVfoAsTheDialMoves) {
    EXPECT_THAT(rigctld_.Ask("+f"), HasSubstr("Frequency: 14074000\n"));
    radio_.Dial('A', 7074000);
    EXPECT_THAT(rigctld_.Ask("+f"), HasSubstr("Frequency: 7074000\n"));
    radio_.Dial('B', 21074000);
    EXPECT_THAT(rigctld_.Ask("+\\get_vfo_info VFOB"), HasSubstr("Freq: 21074000\n"));
}

TEST_P(CatsimRadiosTest, AnswersTheCurrentVfoAsTheModelCan) {
    EXPECT_EQ(rigctld_.Ask("+v"), GetParam().currentVfoReply);
}

TEST_P(CatsimRadiosTest, OpensAndEndsASplit) {
    EXPECT_THAT(rigctld_.Ask("+S 1 VFOB"), HasSubstr("RPRT 0\n"));
    EXPECT_EQ(radio_.StateValue("split"), "on");
    EXPECT_EQ(radio_.StateValue("txvfo"), "B");
    // Hamlib's Kenwood back end answers from an IF status up to 0.5 s old, so the split shows a little later.
    const std::string on = "Split: 1\nTX VFO: " + std::string(GetParam().splitTxVfoB) + "\n";
    EXPECT_THAT(rigctld_.AskUntil("+s", on), HasSubstr(on));

    EXPECT_THAT(rigctld_.Ask("+S 0 VFOA"), HasSubstr("RPRT 0\n"));
    EXPECT_EQ(radio_.StateValue("split"), "off");
    EXPECT_THAT(rigctld_.AskUntil("+s", "Split: 0\n"), HasSubstr("Split: 0\n"));
}

TEST_P(CatsimRadiosTest, ReadsAndSetsThePowerLevel) {
    radio_.SetPower(40);
    const std::string reply = rigctld_.Ask("+\\get_level RFPOWER");
    const std::size_t value = reply.find('\n') + 1;
    EXPECT_NEAR(std::stod(reply.substr(value)), 0.40, 0.005) << reply;
    EXPECT_EQ(radio_.StateValue("power"), "040");

    EXPECT_THAT(rigctld_.Ask("+\\set_level RFPOWER 0.5"), HasSubstr("RPRT 0\n"));
    EXPECT_EQ(radio_.StateValue("power"), "050");
}

TEST_P(CatsimRadiosTest, PowerLevelReadSendsTheRadio) {
    radio_.SetPower(40);
    // A client's first request wakes the radio first (PS; on Yaesu and Kenwood).
    rigctld_.Ask("+f");
    EXPECT_THAT(CatOf([&] { rigctld_.Ask("+\\get_level RFPOWER"); }),
                ElementsAreArray(GetParam().levelReadCat));
}

TEST_P(CatsimRadiosTest, ReadsThePowerAsRawCat) {
    radio_.SetPower(40);
    EXPECT_THAT(rigctld_.Ask("+W " + std::string(GetParam().rawPowerRead)),
                HasSubstr("Reply: " + std::string(GetParam().rawPowerReply)));
}

INSTANTIATE_TEST_SUITE_P(Radios, CatsimRadiosTest, ::testing::ValuesIn(Radios),
                         [](const ::testing::TestParamInfo<RadioRow>& row) {
                             return std::string(row.param.radio.catsimName);
                         });

} // namespace
} // namespace tarvex::test
