/*
 * Runs RefreshPanel against a test server and checks both what it reads and what it fills in. The
 * server holds the frequencies and the VFO and split codes and logs each property read; rigLink
 * carries the reads to it, and the outcome lands in a PanelUpdate with optional fields, where an
 * empty one was not set by that refresh. The order and number of reads are part of what is tested,
 * so a change that merely saves a read fails here.
 */
#include "panel/Readout.h"
#include "rig/ParamCodes.h"
#include "rig/RigError.h"
#include "tests/support/TestRigServer.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using Calls = std::vector<std::string>;

class RefreshPanelTest : public ::testing::Test {
protected:
    void SetUp() override { rigLink.Connect(); }

    // Clears the log and the fetch count first, so calls made while connecting or by an earlier
    // row cannot shift the expected lists. It leaves update alone, so old contents reach
    // RefreshPanel as they would in repeated use.
    void Refresh() {
        server->calls.clear();
        server->rig1Fetches = 0;
        RefreshPanel(rigLink, settings, update);
    }

    // Must stay above rigLink, which is built from it, as members are initialized in declaration
    // order. The test keeps its own pointer so it can change the values and read the log while the
    // link uses the same object.
    std::shared_ptr<test::TestRigServer> server = std::make_shared<test::TestRigServer>();
    TOmniRigX rigLink{server};
    RigSettings settings;
    PanelUpdate update;
};

// The reads depend on the answers. Vfo is read again for each comparison until one matches: once
// for AA, twice for AB, three times for BA, four times for BB or an unknown code. With split on,
// one more Vfo read follows Split; AB then reads FreqB and FreqA, BA the reverse, and the second
// is subtracted from the first. That gives 1500 for AB and -1500 for BA, while AA and BB show 0 Hz
// without reading a frequency again.
TEST_F(RefreshPanelTest, ReadsInOrderAndShowsVfoAndSplitState) {
    constexpr auto lime = PanelColour::Lime;
    constexpr auto red = PanelColour::Red;
    struct Case {
        const char* name;
        std::int32_t vfo, split;
        Calls calls;
        // Both stay empty for a code that matches none of the four VFO states.
        std::optional<PanelColour> label3, label8;
        std::string label7;
    };
    // FreqA 14074000, FreqB 14075500 throughout.
    const Case cases[] = {
        {"AA, split off",
         PM_VFOAA,
         PM_SPLITOFF,
         {"get FreqA", "get FreqB", "get Vfo", "get Split"},
         lime,
         red,
         "OFF"},
        {"AB, split off",
         PM_VFOAB,
         PM_SPLITOFF,
         {"get FreqA", "get FreqB", "get Vfo", "get Vfo", "get Split"},
         lime,
         red,
         "OFF"},
        {"BA, split off",
         PM_VFOBA,
         PM_SPLITOFF,
         {"get FreqA", "get FreqB", "get Vfo", "get Vfo", "get Vfo", "get Split"},
         red,
         lime,
         "OFF"},
        {"BB, split off",
         PM_VFOBB,
         PM_SPLITOFF,
         {"get FreqA", "get FreqB", "get Vfo", "get Vfo", "get Vfo", "get Vfo", "get Split"},
         red,
         lime,
         "OFF"},
        {"unknown code, split off",
         0x1234,
         PM_SPLITOFF,
         {"get FreqA", "get FreqB", "get Vfo", "get Vfo", "get Vfo", "get Vfo", "get Split"},
         {},
         {},
         "OFF"},
        {"AA, split on",
         PM_VFOAA,
         PM_SPLITON,
         {"get FreqA", "get FreqB", "get Vfo", "get Split", "get Vfo"},
         lime,
         red,
         "0 Hz"},
        {"AB, split on",
         PM_VFOAB,
         PM_SPLITON,
         {"get FreqA", "get FreqB", "get Vfo", "get Vfo", "get Split", "get Vfo", "get FreqB", "get FreqA"},
         lime,
         red,
         "1.500 Hz"},
        {"BA, split on",
         PM_VFOBA,
         PM_SPLITON,
         {"get FreqA", "get FreqB", "get Vfo", "get Vfo", "get Vfo", "get Split", "get Vfo", "get FreqA",
          "get FreqB"},
         red,
         lime,
         "-1.500 Hz"},
        {"BB, split on",
         PM_VFOBB,
         PM_SPLITON,
         {"get FreqA", "get FreqB", "get Vfo", "get Vfo", "get Vfo", "get Vfo", "get Split", "get Vfo"},
         red,
         lime,
         "0 Hz"},
        {"split code outside the table counts as on",
         PM_VFOAB,
         0,
         {"get FreqA", "get FreqB", "get Vfo", "get Vfo", "get Split", "get Vfo", "get FreqB", "get FreqA"},
         lime,
         red,
         "1.500 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->freqA = 14074000;
        server->freqB = 14075500;
        server->vfo = c.vfo;
        server->split = c.split;
        Refresh();
        EXPECT_EQ(server->calls, c.calls);
        // Keeping one Rig1 object for the whole refresh would leave this count at 1, where AA with
        // split off expects 4.
        EXPECT_EQ(server->rig1Fetches, static_cast<int>(c.calls.size()))
            << "Rig1 fetched afresh for each read";
        // The rows share one update, so for the unknown code this also shows that colours set by
        // the row before are not carried over.
        EXPECT_EQ(update.label3TextColour, c.label3);
        EXPECT_EQ(update.label8TextColour, c.label8);
        EXPECT_EQ(update.label7Text, c.label7);
    }
}

TEST_F(RefreshPanelTest, SplitOffShowsOffAndStopsTheBlink) {
    server->split = PM_SPLITOFF;
    Refresh();
    // Zero is a value that was set, not an empty field: both intervals are written, and the
    // colours below with them, so whatever a blink left on the label is replaced.
    EXPECT_EQ(update.timer1Interval, 0);
    EXPECT_EQ(update.timer2Interval, 0);
    EXPECT_EQ(update.label7Text, "OFF");
    EXPECT_EQ(update.label7Background, PanelColour::Black);
    EXPECT_EQ(update.label7TextColour, PanelColour::Lime);
    EXPECT_EQ(update.label1TextColour, PanelColour::Lime);
}

TEST_F(RefreshPanelTest, SplitOnStartsTheBlinkAndLeavesItsColours) {
    server->split = PM_SPLITON;
    Refresh();
    EXPECT_EQ(update.timer1Interval, 500);
    // With split on, the second interval and the colours of label7 stay empty, so a refresh in the
    // middle of a blink does not disturb them.
    EXPECT_FALSE(update.timer2Interval.has_value());
    EXPECT_EQ(update.label1TextColour, PanelColour::Red);
    EXPECT_FALSE(update.label7Background.has_value());
    EXPECT_FALSE(update.label7TextColour.has_value());
}

// The text drops the last digit of an eight-digit frequency, so two values 5 Hz apart look alike
// and only the colour of label6 tells them apart.
TEST_F(RefreshPanelTest, FrequencyTextsAndColour) {
    struct Case {
        std::int32_t freqA, freqB;
        const char *label2, *label6;
        PanelColour label6Colour;
    };
    const Case cases[] = {
        {7074000, 7074000, " 7.074.00", " 7.074.00", PanelColour::Lime},
        // Equal texts, different numbers: the numbers decide.
        {14074000, 14074005, "14.074.00", "14.074.00", PanelColour::Yellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freqB);
        server->freqA = c.freqA;
        server->freqB = c.freqB;
        Refresh();
        EXPECT_EQ(update.label2Text, c.label2);
        EXPECT_EQ(update.label6Text, c.label6);
        EXPECT_EQ(update.label6TextColour, c.label6Colour);
    }
}

TEST_F(RefreshPanelTest, SplitOffsetText) {
    // The difference of these two is 4294967295. In 32 bits it would typically wrap to -1 and show
    // as "-1 Hz", so the subtraction has to be done in 64 bits.
    constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::int32_t vfo, freqA, freqB;
        const char* label7;
    };
    // The sign follows the VFO state: AB shows FreqB minus FreqA, BA shows FreqA minus FreqB, so
    // 14075000 and 14074000 under BA give a positive 1.000 Hz. From 14074000 to 16074000 is
    // exactly 2000000, the largest offset still shown as a number.
    const Case cases[] = {
        {PM_VFOAB, 14074000, 14075500, "1.500 Hz"},
        {PM_VFOAB, 14074000, 21074000, "Cross Band!"},
        {PM_VFOAB, 14074000, 16074000, "2.000.000 Hz"},
        {PM_VFOAB, 14074000, 16074001, "Cross Band!"},
        {PM_VFOAB, 14074000, 14073001, "-999 Hz"},
        {PM_VFOBA, 14075000, 14074000, "1.000 Hz"},
        // Differences that overflow 32 bits.
        {PM_VFOAB, int32Min, int32Max, "Cross Band!"},
        {PM_VFOBA, int32Min, int32Max, "Cross Band!"},
    };
    // An offset is worked out only while split is on; otherwise each row would show OFF.
    server->split = PM_SPLITON;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.freqA) + " " + std::to_string(c.freqB));
        server->vfo = c.vfo;
        server->freqA = c.freqA;
        server->freqB = c.freqB;
        Refresh();
        EXPECT_EQ(update.label7Text, c.label7);
    }
}

TEST_F(RefreshPanelTest, PowerButtonCaptionsFromTheSettings) {
    for (int tag = 1; tag <= PowerButtonValues::Count; ++tag)
        settings.PButton[tag] = std::to_string(tag * 10);
    // Breaks the pattern of ten times the tag, so a caption computed from the tag instead of read
    // from the settings would be noticed.
    settings.PButton[1] = "5";
    settings.PButton[7] = "90";
    Refresh();
    // Tags start at 1, so index 0 belongs to no button and its caption stays empty.
    EXPECT_FALSE(update.buttonCaptions[0].has_value());
    EXPECT_EQ(update.buttonCaptions[1], "5W");
    EXPECT_EQ(update.buttonCaptions[4], "40W");
    EXPECT_EQ(update.buttonCaptions[7], "90W");
}

// A failing read leaves its own step and the later ones out; earlier steps stay filled.
TEST_F(RefreshPanelTest, FailingReadStopsTheRefreshAtItsStep) {
    // This pair takes the refresh through all three reading steps, including the second read of
    // both frequencies for the offset.
    server->vfo = PM_VFOAB;
    server->split = PM_SPLITON;
    // Calls of this refresh, with the step each belongs to.
    const std::pair<const char*, int> calls[] = {
        {"get FreqA", 1}, {"get FreqB", 1}, {"get Vfo", 2},   {"get Vfo", 2},
        {"get Split", 3}, {"get Vfo", 3},   {"get FreqB", 3}, {"get FreqA", 3},
    };
    // Fails each read in turn, counting from 0. With failing at 4 the split read throws: five
    // calls are logged, the last being the failed one, and the fields of steps 1 and 2 are filled
    // while those of step 3 are not.
    for (std::size_t failing = 0; failing < std::size(calls); ++failing) {
        const auto [call, step] = calls[failing];
        SCOPED_TRACE(std::to_string(failing) + " " + call);
        server->FailAtCall(failing);
        update = PanelUpdate{};
        // If step 1 fails, this text must be gone afterwards, or the caller could take an old
        // frequency for a fresh one.
        update.label2Text = "left over from an earlier refresh";
        EXPECT_THROW(Refresh(), RigError);
        EXPECT_EQ(server->calls.size(), failing + 1);
        EXPECT_EQ(server->calls.back(), call);

        // A step fills its fields only after all its reads succeeded: when FreqB fails, label2
        // stays empty too, although FreqA had been read.
        EXPECT_EQ(update.label2Text.has_value(), step > 1);
        EXPECT_EQ(update.label6Text.has_value(), step > 1);
        EXPECT_EQ(update.label6TextColour.has_value(), step > 1);
        EXPECT_EQ(update.label3TextColour.has_value(), step > 2);
        EXPECT_EQ(update.label8TextColour.has_value(), step > 2);
        // Step 3 fails at the latest in each pass, so its fields are never filled, even when the
        // split code was read and only the last frequency is lacking. The captions need no read
        // from the rig, yet they come after this step and are left out as well.
        EXPECT_FALSE(update.label7Text.has_value());
        EXPECT_FALSE(update.label1TextColour.has_value());
        EXPECT_FALSE(update.timer1Interval.has_value());
        EXPECT_FALSE(update.buttonCaptions[1].has_value());
    }
}

} // namespace
} // namespace tarvex
