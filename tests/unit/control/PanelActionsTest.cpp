#include "control/PanelActions.h"

#include "rig/ParamCodes.h"
#include "rig/RigError.h"
#include "tests/support/TestRigServer.h"

#include <cstdint>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using test::TestRigServer;
using ::testing::ElementsAreArray;
using Calls = std::vector<std::string>;

// Cases print as their names, which CTest then uses in the test names.
template <typename Case>
requires requires(const Case& testCase) {
    testCase.name;
}
void PrintTo(const Case& testCase, std::ostream* out) {
    *out << testCase.name;
}

// The rig as a command finds it.
struct RigState {
    std::int32_t split = PM_SPLITOFF;
    std::int32_t vfo = PM_VFOAA;
    std::int32_t freqA = 14074000;
    std::int32_t freqB = 14074000;
    bool inverted = true;
};

class PanelActionsTest : public ::testing::Test {
protected:
    // A fresh rig in the given state, and a rig link to it.
    void Prepare(const RigState& state) {
        server = std::make_shared<TestRigServer>();
        server->split = state.split;
        server->vfo = state.vfo;
        server->freqA = state.freqA;
        server->freqB = state.freqB;
        server->mode = 0x2000000; // a mode other than the server's default, to see it copied
        settings.Inverted = state.inverted;
        link.emplace(server);
        link->Connect();
    }

    std::shared_ptr<TestRigServer> server;
    std::optional<TOmniRigX> link;
    RigSettings settings;
};

struct TuneStepCase {
    const char* name;
    RigState rig;
    std::int32_t delta;
    Calls expected;
};

const Calls OpenSplitFromA{"get Mode",
                           "get Split",
                           "get Vfo",
                           "get FreqA",
                           "get Vfo",
                           "set Vfo PM_VFOB",
                           "set Mode 33554432",
                           "set FreqB 14075000",
                           "set Vfo PM_VFOA",
                           "get Vfo",
                           "set Split PM_SPLITON"};

const Calls MoveTransmitB{"get Mode",  "get Split",          "get Vfo",        "set Vfo PM_VFOB",
                          "get FreqB", "set FreqB 14074100", "set Vfo PM_VFOA"};

const TuneStepCase TuneStepCases[] = {
    {"SplitOffReceivingAOpensSplitOnB", {PM_SPLITOFF, PM_VFOAA, 14074000, 0, true}, 1000, OpenSplitFromA},
    {"SplitOffReceivingBOpensSplitOnAInverted",
     {PM_SPLITOFF, PM_VFOBB, 0, 7000000, true},
     -100,
     {"get Mode", "get Split", "get Vfo", "get FreqB", "get Vfo", "set Vfo PM_VFOA", "set Mode 33554432",
      "set FreqA 6999900", "set Vfo PM_VFOB", "get Vfo", "set Split PM_SPLITOFF"}},
    {"SplitOffReceivingBOpensSplitOnANotInverted",
     {PM_SPLITOFF, PM_VFOBB, 0, 7000000, false},
     -100,
     {"get Mode", "get Split", "get Vfo", "get FreqB", "get Vfo", "set Vfo PM_VFOA", "set Mode 33554432",
      "set FreqA 6999900", "set Vfo PM_VFOB", "set Split PM_SPLITON"}},
    {"SplitOffWithCrossPairABWritesNoFrequency",
     {PM_SPLITOFF, PM_VFOAB, 14074000, 14074000, true},
     1000,
     {"get Mode", "get Split", "get Vfo", "get Vfo", "get Vfo", "set Split PM_SPLITON"}},
    {"SplitOffWithCrossPairBAWritesNoFrequencyInverted",
     {PM_SPLITOFF, PM_VFOBA, 14074000, 14074000, true},
     100,
     {"get Mode", "get Split", "get Vfo", "get Vfo", "get Vfo", "set Split PM_SPLITOFF"}},
    {"SplitOffWithCrossPairBAWritesNoFrequencyNotInverted",
     {PM_SPLITOFF, PM_VFOBA, 14074000, 14074000, false},
     100,
     {"get Mode", "get Split", "get Vfo", "get Vfo", "set Split PM_SPLITON"}},
    {"SplitOnReceivingAMovesB", {PM_SPLITON, PM_VFOAB, 14074000, 14074000, true}, 100, MoveTransmitB},
    {"SplitOnReceivingBMovesA",
     {PM_SPLITON, PM_VFOBA, 7000000, 7000000, true},
     -100,
     {"get Mode", "get Split", "get Vfo", "set Vfo PM_VFOA", "get FreqA", "set FreqA 6999900",
      "set Vfo PM_VFOB"}},
    {"SplitOnWithPairAADoesNothing",
     {PM_SPLITON, PM_VFOAA, 14074000, 14074000, true},
     1000,
     {"get Mode", "get Split", "get Vfo"}},
    {"SplitOnWithPairBBDoesNothing",
     {PM_SPLITON, PM_VFOBB, 14074000, 14074000, true},
     1000,
     {"get Mode", "get Split", "get Vfo"}},
    {"UnknownSplitCodeCountsAsSplitOn", {0x4, PM_VFOAB, 14074000, 14074000, true}, 100, MoveTransmitB},
    {"FrequencyStopsAtTheTopOfTheRange",
     {PM_SPLITON, PM_VFOBA, std::numeric_limits<std::int32_t>::max() - 10, 0, true},
     1000,
     {"get Mode", "get Split", "get Vfo", "set Vfo PM_VFOA", "get FreqA", "set FreqA 2147483647",
      "set Vfo PM_VFOB"}},
    {"FrequencyStopsAtTheBottomOfTheRange",
     {PM_SPLITON, PM_VFOAB, 0, std::numeric_limits<std::int32_t>::min() + 10, true},
     -1000,
     {"get Mode", "get Split", "get Vfo", "set Vfo PM_VFOB", "get FreqB", "set FreqB -2147483648",
      "set Vfo PM_VFOA"}},
};

class TuneStepTest : public PanelActionsTest, public ::testing::WithParamInterface<TuneStepCase> {};

TEST_P(TuneStepTest, CallsTheRigInOrder) {
    Prepare(GetParam().rig);
    TuneStep(*link, settings, GetParam().delta);
    EXPECT_THAT(server->calls, ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, TuneStepTest, ::testing::ValuesIn(TuneStepCases));

// A failing member raises at once: the calls before it stay made, nothing after it happens.
struct FailureCase {
    const char* name;
    RigState rig;
    std::int32_t delta;
    const Calls* sequence;
};

const FailureCase FailureCases[] = {
    {"OpeningSplit", {PM_SPLITOFF, PM_VFOAA, 14074000, 0, true}, 1000, &OpenSplitFromA},
    {"MovingTransmitVfo", {PM_SPLITON, PM_VFOAB, 14074000, 14074000, true}, 100, &MoveTransmitB},
};

class TuneStepFailureTest : public PanelActionsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TuneStepFailureTest, StopsAtTheFailingCall) {
    const Calls& sequence = *GetParam().sequence;
    for (std::size_t failing = 0; failing < sequence.size(); ++failing) {
        SCOPED_TRACE("failing call " + std::to_string(failing) + ": " + sequence[failing]);
        Prepare(GetParam().rig);
        server->FailAtCall(failing);
        EXPECT_THROW(TuneStep(*link, settings, GetParam().delta), RigError);
        const Calls madeBefore(sequence.begin(), sequence.begin() + static_cast<std::ptrdiff_t>(failing) + 1);
        EXPECT_THAT(server->calls, ElementsAreArray(madeBefore));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TuneStepFailureTest, ::testing::ValuesIn(FailureCases));

TEST_F(PanelActionsTest, WritesBeforeAFailureStayMade) {
    Prepare({PM_SPLITOFF, PM_VFOAA, 14074000, 14074000, true});
    server->FailOn("set Vfo PM_VFOA");
    EXPECT_THROW(TuneStep(*link, settings, 1000), RigError);
    EXPECT_EQ(server->freqB, 14075000);
    EXPECT_EQ(server->split, PM_SPLITOFF);
}

struct SendSplitCase {
    const char* name;
    bool inverted;
    std::int32_t vfo;
    std::int32_t requested;
    Calls expected;
};

const SendSplitCase SendSplitCases[] = {
    {"NotInvertedSendsOnAsAsked", false, PM_VFOBB, PM_SPLITON, {"set Split PM_SPLITON"}},
    {"NotInvertedSendsOffAsAsked", false, PM_VFOBA, PM_SPLITOFF, {"set Split PM_SPLITOFF"}},
    {"InvertedReceivingAASendsOnAsAsked", true, PM_VFOAA, PM_SPLITON, {"get Vfo", "set Split PM_SPLITON"}},
    {"InvertedReceivingABSendsOffAsAsked", true, PM_VFOAB, PM_SPLITOFF, {"get Vfo", "set Split PM_SPLITOFF"}},
    {"InvertedReceivingBATurnsOffIntoOn", true, PM_VFOBA, PM_SPLITOFF, {"get Vfo", "set Split PM_SPLITON"}},
    {"InvertedReceivingBBTurnsOffIntoOn", true, PM_VFOBB, PM_SPLITOFF, {"get Vfo", "set Split PM_SPLITON"}},
    {"InvertedReceivingBBTurnsOnIntoOff", true, PM_VFOBB, PM_SPLITON, {"get Vfo", "set Split PM_SPLITOFF"}},
    {"InvertedWithUnknownVfoSendsAsAsked", true, 0x4, PM_SPLITOFF, {"get Vfo", "set Split PM_SPLITOFF"}},
};

class SendSplitTest : public PanelActionsTest, public ::testing::WithParamInterface<SendSplitCase> {};

TEST_P(SendSplitTest, InvertsOnlyWhileBReceives) {
    RigState rig;
    rig.vfo = GetParam().vfo;
    rig.inverted = GetParam().inverted;
    Prepare(rig);
    SendSplit(*link, settings, GetParam().requested);
    EXPECT_THAT(server->calls, ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, SendSplitTest, ::testing::ValuesIn(SendSplitCases));

TEST_F(PanelActionsTest, SelectVfoWritesOnlyTheVfo) {
    Prepare({});
    SelectVfo(*link, PM_VFOB);
    SelectVfo(*link, PM_VFOA);
    EXPECT_THAT(server->calls, ElementsAreArray(Calls{"set Vfo PM_VFOB", "set Vfo PM_VFOA"}));
}

} // namespace
} // namespace tarvex
