/*
 * Pins down which calls a polling round makes to flrig and how their answers become state. A round
 * lists its calls through Methods() and takes one result per call, in the same order, through
 * Read(), which updates the state and mode table passed to it. The good cases feed hand-written
 * results and compare what was stored. The parameterized cases feed one bad round each and demand
 * an XmlRpcError with the state untouched. The two functions that turn a single value into a
 * number are checked on their own at the end.
 */
#include "rig/flrig/FlrigPoll.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// State stores a mode as its position in this table counted from 1, so USB is 2 and CW-U is 3; 0
// is left for a name the table lacks.
const std::vector<std::string> Modes{"LSB", "USB", "CW-U"};

TEST(FlrigRound, ReadsWhatFlrigKeepsEveryRoundAndWhatWaitsForTheRadioWhenAsked) {
    EXPECT_THAT((FlrigRound{false, false, RigVfo::B}.Methods()),
                ElementsAre("rig.get_AB", "rig.get_vfo", "rig.get_mode"));
    // The first flag appends rig.get_split and the frequency of the VFO in the third member; the
    // second puts rig.get_modes in front. Read() takes results by position, so a call moved here
    // moves its answer in the result lists below too.
    EXPECT_THAT((FlrigRound{true, true, RigVfo::A}.Methods()),
                ElementsAre("rig.get_modes", "rig.get_AB", "rig.get_vfo", "rig.get_mode", "rig.get_split",
                            "rig.get_vfoA"));
}

TEST(FlrigRound, PutsTheInUseFrequencyOnTheVfoInUse) {
    FlrigState state{7000000, 7001000, RigVfo::A, false, 1};
    std::vector<std::string> modes = Modes;
    // rig.get_AB says B, so 14075000 goes to freqB, while freqA keeps its 7000000 because this
    // round did not ask for it.
    FlrigRound{false, false, RigVfo::B}.Read({"B", "14075000", "USB"}, state, modes);
    EXPECT_EQ(state, (FlrigState{7000000, 14075000, RigVfo::B, false, 2}));

    // The radio is read too: the 1 turns split on, and the fifth result answers rig.get_vfoA, so
    // it lands in freqA.
    FlrigRound{true, false, RigVfo::A}.Read({"B", "14075000", "CW-U", 1, "14074000"}, state, modes);
    EXPECT_EQ(state, (FlrigState{14074000, 14075000, RigVfo::B, true, 3}));
}

TEST(FlrigRound, KeepsTheNewerFrequencyWhenTheVfoInUseChangedWithinTheRound) {
    FlrigState state{14074000, 14075000, RigVfo::A, false, 2};
    std::vector<std::string> modes = Modes;
    // Asked for B as the other VFO, but B is now in use: get_vfo's reading of it stands.
    FlrigRound{true, false, RigVfo::B}.Read({"B", "14076000", "USB", 0, "14075000"}, state, modes);
    // Results three places apart both describe B here, 14076000 from rig.get_vfo and 14075000 from
    // rig.get_vfoB; the later one in the list must be dropped, not written over the first.
    EXPECT_EQ(state.freqB, 14076000);
}

TEST(FlrigRound, TakesTheModeTableAndKnowsNoModeOutsideIt) {
    FlrigState state;
    std::vector<std::string> modes;
    // The table comes first and must be stored before the mode is looked up: modes starts empty,
    // yet FM already resolves to 2 in the same round.
    FlrigRound{false, true, RigVfo::B}.Read({XmlRpcValue::Array{"AM", "FM"}, "A", "14074000", "FM"}, state,
                                            modes);
    EXPECT_THAT(modes, ElementsAre("AM", "FM"));
    EXPECT_EQ(state.mode, 2);
    // No table comes with this round, so AM and FM still apply. DATA-U is not among them, which
    // resets mode from 2 to 0 and is no error.
    FlrigRound{false, false, RigVfo::B}.Read({"A", "14074000", "DATA-U"}, state, modes);
    EXPECT_EQ(state.mode, 0);
}

struct WrongCase {
    const char* name;
    std::vector<XmlRpcValue> results; // of a round reading the radio too
    const char* problem;
};

void PrintTo(const WrongCase& wrong, std::ostream* out) {
    *out << wrong.name;
}

class FlrigRoundWrongTest : public ::testing::TestWithParam<WrongCase> {};

// A value of the wrong type anywhere: the round changes nothing, so no wrong frequency is ever shown. Every
// value the round could read differs from the state before it: VFO A in use, 14074000 on it, USB, split
// off and 1 Hz on VFO B.
TEST_P(FlrigRoundWrongTest, ChangesNothingAndNamesTheCall) {
    const FlrigState before{7000000, 7001000, RigVfo::B, true, 1};
    FlrigState state = before;
    std::vector<std::string> modes = Modes;
    // An exception of another type is not caught here and fails the test by itself.
    try {
        FlrigRound{true, false, RigVfo::B}.Read(GetParam().results, state, modes);
        FAIL() << "read";
    } catch (const XmlRpcError& error) {
        EXPECT_THAT(error.what(), HasSubstr(GetParam().problem));
    }
    // Storing values while still checking later ones would fail here: in SplitTwo the VFO,
    // frequency and mode are good and only the split after them is wrong.
    EXPECT_EQ(state, before);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FlrigRoundWrongTest,
    ::testing::Values(
        WrongCase{
            "VfoC", {"C", "14074000", "USB", 0, "1"}, "rig.get_AB answered the string \"C\", not A or B"},
        WrongCase{"VfoNumber", {1, "14074000", "USB", 0, "1"}, "rig.get_AB answered the integer 1"},
        WrongCase{"FrequencyText", {"A", "14.074 MHz", "USB", 0, "1"}, "rig.get_vfo answered the string"},
        WrongCase{"FrequencyEmpty", {"A", "", "USB", 0, "1"}, "not a frequency in Hz"},
        WrongCase{"FrequencyNegative", {"A", -14074000, "USB", 0, "1"}, "rig.get_vfo answered the integer"},
        WrongCase{"FrequencyFraction", {"A", 14074000.5, "USB", 0, "1"}, "rig.get_vfo answered the double"},
        WrongCase{"FrequencyArray", {"A", XmlRpcValue::Array{}, "USB", 0, "1"}, "an array of 0"},
        WrongCase{"OtherFrequencyBoolean", {"A", "14074000", "USB", 0, true}, "rig.get_vfoB answered"},
        WrongCase{"ModeNumber", {"A", "14074000", 2, 0, "1"}, "rig.get_mode answered the integer 2"},
        WrongCase{"SplitTwo", {"A", "14074000", "USB", 2, "1"}, "rig.get_split answered the integer 2"},
        WrongCase{"SplitText", {"A", "14074000", "USB", "on", "1"}, "rig.get_split answered the string"},
        WrongCase{"TooFew", {"A", "14074000"}, "2 answers to 5 calls"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(ReadFrequency, TakesDigitsNumbersAndWholeDoublesAndShowsNothingBeyondTheProperty) {
    EXPECT_EQ(ReadFrequency("m", "14074000"), 14074000);
    EXPECT_EQ(ReadFrequency("m", 7074000), 7074000);
    EXPECT_EQ(ReadFrequency("m", 7074000.0), 7074000);
    EXPECT_EQ(ReadFrequency("m", "2147483647"), 2147483647);
    // One past the largest signed 32-bit value is still a well-formed frequency, so it gives 0
    // instead of throwing. The longer number below does not fit 64 bits either and must end the
    // same way.
    EXPECT_EQ(ReadFrequency("m", "2147483648"), 0);
    EXPECT_EQ(ReadFrequency("m", "99999999999999999999999"), 0);
    // strtol would accept both a leading sign and a leading blank, so parsing with it would need a
    // separate check of the first character.
    EXPECT_THROW(ReadFrequency("m", "+14074000"), XmlRpcError);
    EXPECT_THROW(ReadFrequency("m", " 14074000"), XmlRpcError);
}

TEST(ReadWatts, TakesOnlyANonNegativeIntegerThatFits) {
    EXPECT_EQ(ReadWatts("m", 50), 50);
    EXPECT_EQ(ReadWatts("m", 0), 0);
    EXPECT_EQ(ReadWatts("m", std::int64_t{2147483647}), 2147483647);
    // Stricter than ReadFrequency: digits as text and the whole double 50.0 are refused, and
    // 2147483648 throws where a frequency would give 0.
    for (const XmlRpcValue& wrong :
         {XmlRpcValue(-1), XmlRpcValue(std::int64_t{2147483648}), XmlRpcValue("50"), XmlRpcValue(50.0)})
        EXPECT_THROW(ReadWatts("m", wrong), XmlRpcError) << wrong.Describe();
}

} // namespace
} // namespace tarvex
