#include "power/TxPower.h"

#include "rig/RigError.h"
#include "settings/IntegerText.h"
#include "tests/support/TestRigServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using test::TestRigServer;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Records what the power logic does to the window.
class RecordingPanel final : public IPowerPanel {
public:
    void SetDelayedAskTxPWRInterval(int ms) override { intervals.push_back(ms); }
    void SetPowerBarPosition(int position) override { positions.push_back(position); }
    void SetPowerBarHint(const std::string& hint) override { hints.push_back(hint); }
    void ShowMessage(const std::string& message) override { messages.push_back(message); }

    void Clear() { *this = RecordingPanel(); }

    std::vector<int> intervals;
    std::vector<int> positions;
    std::vector<std::string> hints;
    std::vector<std::string> messages;
};

class TxPowerTest : public ::testing::Test {
protected:
    TxPowerTest() {
        link.OnCustomReply = [this](TOmniRigX& sender, std::int32_t rigNumber, const RigVariant& command,
                                    const RigVariant& reply) {
            power.RigCustomReply(rigNumber, sender.FollowedRig(), command, reply);
        };
        link.OnPowerReply = [this](TOmniRigX& sender, std::int32_t rigNumber, const RigVariant& watts,
                                   const RigVariant& unread) {
            power.RigPowerReply(rigNumber, sender.FollowedRig(), watts, unread);
        };
        link.Connect();
    }

    // The radio answers the last command sent, the server echoing that command.
    bool Answer(const std::string& reply, std::int32_t rigNumber = 1) {
        return server->RaiseCustomReply(rigNumber, server->sentCommands.back().command,
                                        RigVariant::ByteArray(reply));
    }

    // A first power reading, after which the records start afresh.
    void ReadPower(const std::string& value) {
        power.AskTxPWR(link);
        Answer(settings.GetHeader + value + settings.Terminator);
        ASSERT_THAT(panel.hints, ElementsAre(value + " W"));
        panel.Clear();
        server->sentCommands.clear();
    }

    // What a set of 5 W sends now: the reading it pads to shows in its width; nothing before a first reading.
    std::optional<RigVariant> SentForFiveWatts() {
        server->sentCommands.clear();
        power.SetTxPWR(link, "5");
        if (server->sentCommands.empty())
            return std::nullopt;
        return server->sentCommands.back().command;
    }

    void ExpectSent(const std::string& command) {
        ASSERT_EQ(server->sentCommands.size(), 1u);
        const auto& sent = server->sentCommands.front();
        EXPECT_EQ(sent.command, RigVariant::ByteArray(command));
        EXPECT_EQ(sent.replyLength, 9);
        EXPECT_EQ(sent.replyEnd, RigVariant::ByteArray(";"));
    }

    // A set: the radio answers none, so none is announced (length 0, no end).
    void ExpectSentWithoutAnswer(const std::string& command) {
        ASSERT_EQ(server->sentCommands.size(), 1u);
        const auto& sent = server->sentCommands.front();
        EXPECT_EQ(sent.command, RigVariant::ByteArray(command));
        EXPECT_EQ(sent.replyLength, 0);
        EXPECT_EQ(sent.replyEnd, RigVariant::ByteArray(""));
    }

    // Buttons from 5 to 100 W, on which 50 W is at 6426 of the bar.
    void SpreadButtons() {
        const char* spread[] = {"5", "10", "20", "40", "60", "80", "100"};
        for (int button = 1; button <= PowerButtonValues::Count; ++button)
            settings.PButton[button] = spread[button - 1];
    }

    std::shared_ptr<TestRigServer> server = std::make_shared<TestRigServer>();
    TOmniRigX link{server};
    RigSettings settings;
    RecordingPanel panel;
    TxPower power{settings, panel};
};

TEST_F(TxPowerTest, QueryIsHeaderAndTerminatorWithAnswerLengthAndEnd) {
    power.AskTxPWR(link);
    ExpectSent("EX048;");
    EXPECT_THAT(server->calls, ElementsAre("SendCustomCommand"));
}

TEST_F(TxPowerTest, DelayTimerSendsTheQueryAndStopsItself) {
    power.OnStartDelayedAskTxPWR(link);
    ExpectSent("EX048;");
    EXPECT_THAT(panel.intervals, ElementsAre(0));
}

TEST_F(TxPowerTest, DelayTimerStopsItselfAlsoWhenTheQueryFails) {
    server->FailOn("SendCustomCommand");
    EXPECT_THROW(power.OnStartDelayedAskTxPWR(link), RigError);
    EXPECT_THAT(panel.intervals, ElementsAre(0));
}

TEST_F(TxPowerTest, PollTimerArmsTheDelayAtTwoMilliseconds) {
    power.OnCustomValidTimer();
    EXPECT_THAT(panel.intervals, ElementsAre(2));
}

struct PaddingCase {
    const char* value;
    const char* sent;
};

void PrintTo(const PaddingCase& paddingCase, std::ostream* out) {
    *out << '"' << paddingCase.value << '"';
}

class SetTxPWRTest : public TxPowerTest, public ::testing::WithParamInterface<PaddingCase> {};

TEST_P(SetTxPWRTest, PadsToTheReadingsWidthAndReadsBack) {
    ReadPower("050");
    power.SetTxPWR(link, GetParam().value);
    ExpectSentWithoutAnswer(GetParam().sent);
    EXPECT_THAT(panel.intervals, ElementsAre(200));
}

INSTANTIATE_TEST_SUITE_P(Cases, SetTxPWRTest,
                         ::testing::Values(PaddingCase{"5", "EX048005;"}, PaddingCase{"100", "EX048100;"},
                                           PaddingCase{"1000", "EX0481000;"}, PaddingCase{"", "EX048000;"}));

// The server's empty reply to a set must not put the read-back off to the retry delay; an empty reply to
// the query is a query the radio did not answer, asked again.
TEST_F(TxPowerTest, AnEmptyReplyPutsOffNoReadBackButRetriesAnUnansweredQuery) {
    ReadPower("050");
    power.SetTxPWR(link, "5");
    EXPECT_TRUE(Answer(""));
    EXPECT_THAT(panel.intervals, ElementsAre(200));
    EXPECT_THAT(panel.hints, IsEmpty());

    power.AskTxPWR(link);
    EXPECT_TRUE(Answer(""));
    EXPECT_THAT(panel.intervals, ElementsAre(200, 300));
}

TEST_F(TxPowerTest, SetTxPWRDoesNothingBeforeTheFirstReading) {
    power.SetTxPWR(link, "5");
    EXPECT_THAT(server->calls, IsEmpty());
    EXPECT_THAT(panel.intervals, IsEmpty());
}

TEST_F(TxPowerTest, FailingSetSchedulesNoReadBack) {
    ReadPower("050");
    server->FailOn("SendCustomCommand");
    EXPECT_THROW(power.SetTxPWR(link, "5"), RigError);
    EXPECT_THAT(panel.intervals, IsEmpty());
}

TEST_F(TxPowerTest, PowerButtonSetsItsWattage) {
    settings.PButton[3] = "20";
    ReadPower("050");
    power.PowerButtonClick(link, 3);
    ExpectSentWithoutAnswer("EX048020;");
}

struct ReplyCase {
    const char* name;
    const char* getHeader;
    std::int32_t followedRig;
    std::int32_t rigNumber; // of the reply
    const char* reply;
    const char* setFiveWatts; // nullptr: no reading yet, nothing is sent
    std::vector<std::string> hints;
    std::vector<int> intervals;
};

void PrintTo(const ReplyCase& replyCase, std::ostream* out) {
    *out << replyCase.name;
}

const ReplyCase ReplyCases[] = {
    {"MatchingAnswer", "EX048", 1, 1, "EX048050;", "EX048005;", {"050 W"}, {}},
    {"ErrorAnswerAsksAgain", "EX048", 1, 1, "?;", nullptr, {}, {300}},
    {"EmptyAnswerAsksAgain", "EX048", 1, 1, "", nullptr, {}, {300}},
    {"EmptyHeaderMatchesNothing", "", 1, 1, "050;", nullptr, {}, {300}},
    {"OtherRigIgnored", "EX048", 1, 2, "EX048050;", nullptr, {}, {}},
    {"Rig2Followed", "EX048", 2, 2, "EX048050;", "EX048005;", {"050 W"}, {}},
    {"Rig1IgnoredWhileRig2IsFollowed", "EX048", 2, 1, "EX048050;", nullptr, {}, {}},
};

class RigCustomReplyTest : public TxPowerTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(RigCustomReplyTest, TakesTheValueAfterTheCommandText) {
    settings.GetHeader = GetParam().getHeader;
    server->secondRig = true;
    link.FollowRig(GetParam().followedRig);
    power.AskTxPWR(link);
    Answer(GetParam().reply, GetParam().rigNumber);
    EXPECT_THAT(panel.hints, ElementsAreArray(GetParam().hints));
    EXPECT_THAT(panel.intervals, ElementsAreArray(GetParam().intervals));
    const auto sent = SentForFiveWatts();
    if (GetParam().setFiveWatts == nullptr)
        EXPECT_FALSE(sent.has_value());
    else
        EXPECT_EQ(sent, RigVariant::ByteArray(GetParam().setFiveWatts));
}

INSTANTIATE_TEST_SUITE_P(Cases, RigCustomReplyTest, ::testing::ValuesIn(ReplyCases));

TEST_F(TxPowerTest, SameValueAgainChangesNothing) {
    ReadPower("050");
    power.AskTxPWR(link);
    Answer("EX048050;");
    EXPECT_THAT(panel.positions, IsEmpty());
    EXPECT_THAT(panel.hints, IsEmpty());
    EXPECT_THAT(panel.intervals, IsEmpty());
}

TEST_F(TxPowerTest, ValueThatIsNoNumberIsKeptWithoutHintAndEndsTheHandler) {
    power.AskTxPWR(link);
    EXPECT_FALSE(Answer("EX048abc;"));
    EXPECT_THAT(server->handlerErrors, ElementsAre("'abc' is not a valid integer value"));
    EXPECT_THAT(panel.positions, IsEmpty());
    EXPECT_THAT(panel.hints, IsEmpty());
    // Kept: the same answer again is no change, and a set pads to its width.
    EXPECT_TRUE(Answer("EX048abc;"));
    EXPECT_EQ(SentForFiveWatts(), RigVariant::ByteArray("EX048005;"));
}

TEST_F(TxPowerTest, BarFollowsTheReadingAndTheButtonValues) {
    SpreadButtons();
    power.AskTxPWR(link);
    Answer("EX048050;");
    ASSERT_FALSE(panel.positions.empty());
    EXPECT_EQ(panel.positions.back(), 6426);

    // The settings dialog's Ok redraws the bar with the buttons as edited.
    settings.PButton = PowerButtonValues();
    power.ShowPowerMeter();
    EXPECT_EQ(panel.positions.back(), 700);
}

TEST_F(TxPowerTest, BarBeforeTheFirstReadingRaisesAndStaysPut) {
    try {
        power.ShowPowerMeter();
        FAIL() << "no error raised";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "'' is not a valid integer value");
    }
    EXPECT_THAT(panel.positions, IsEmpty());
}

// A screen reader hears the reading in watts on the scale of the top button, not the bar's position.
TEST_F(TxPowerTest, SpokenPowerIsTheReadingInWatts) {
    EXPECT_EQ(power.Spoken(), (SpokenPower{std::nullopt, 100, "no reading"}));
    settings.PButton[7] = "50";
    power.AskTxPWR(link);
    Answer("EX048005;");
    EXPECT_EQ(power.Spoken(), (SpokenPower{5, 50, "5 W"}));
    power.AskTxPWR(link);
    Answer("EX048abc;");
    EXPECT_EQ(power.Spoken(), (SpokenPower{std::nullopt, 50, "no reading"}));
}

// The rig server's own power control: whole watts both ways, no raw command.
class ServerPowerTest : public TxPowerTest {
protected:
    ServerPowerTest() {
        settings.Mode = PowerMode::Server;
        server->serverPower = true;
    }
};

struct PowerReplyCase {
    const char* name;
    PowerMode mode;
    std::int32_t rigNumber; // of the reply; rig 1 is followed
    std::optional<std::int32_t> watts;
    const char* unread;
    std::vector<std::string> hints;
    std::vector<int> intervals;
};

void PrintTo(const PowerReplyCase& replyCase, std::ostream* out) {
    *out << replyCase.name;
}

const PowerReplyCase PowerReplyCases[] = {
    {"ReadingInWatts", PowerMode::Server, 1, 50, "", {"50 W"}, {}},
    {"FailedReadAsksAgain", PowerMode::Server, 1, std::nullopt, "", {}, {300}},
    {"UnreadSaysWhyAndAsksNotAgain",
     PowerMode::Server,
     1,
     std::nullopt,
     "not read here",
     {"not read here"},
     {}},
    {"OtherRigIgnored", PowerMode::Server, 2, 50, "", {}, {}},
    {"IgnoredWithRawCat", PowerMode::RawCat, 1, 50, "", {}, {}},
};

class PowerReplyTest : public ServerPowerTest, public ::testing::WithParamInterface<PowerReplyCase> {};

TEST_P(PowerReplyTest, ShowsTheWattsOrAsksAgain) {
    settings.Mode = GetParam().mode;
    server->secondRig = true;
    power.AskTxPWR(link);
    EXPECT_TRUE(server->RaisePowerReply(GetParam().rigNumber, GetParam().watts, GetParam().unread));
    EXPECT_THAT(panel.hints, ElementsAreArray(GetParam().hints));
    EXPECT_THAT(panel.intervals, ElementsAreArray(GetParam().intervals));
}

INSTANTIATE_TEST_SUITE_P(Cases, PowerReplyTest, ::testing::ValuesIn(PowerReplyCases));

TEST_F(ServerPowerTest, AsksTheServerAndDrawsTheBarInWatts) {
    SpreadButtons();
    power.OnStartDelayedAskTxPWR(link);
    EXPECT_THAT(server->calls, ElementsAre("ReadPower"));
    EXPECT_TRUE(server->RaisePowerReply(1, 50));
    EXPECT_THAT(panel.hints, ElementsAre("50 W"));
    EXPECT_EQ(power.Spoken(), (SpokenPower{50, 100, "50 W"}));
    ASSERT_FALSE(panel.positions.empty());
    EXPECT_EQ(panel.positions.back(), 6426);
    // The raw reply of another program's command is no reading here.
    EXPECT_TRUE(
        server->RaiseCustomReply(1, RigVariant::ByteArray("EX048;"), RigVariant::ByteArray("EX048005;")));
    EXPECT_THAT(panel.hints, ElementsAre("50 W"));
}

// A reason shown in the hint gives way to the next reading, even to the watts shown before it.
TEST_F(ServerPowerTest, AReadingAfterAReasonShowsItsWattsAgain) {
    ASSERT_TRUE(server->RaisePowerReply(1, 50));
    ASSERT_TRUE(server->RaisePowerReply(1, std::nullopt, "the radio is busy"));
    ASSERT_TRUE(server->RaisePowerReply(1, 50));
    EXPECT_THAT(panel.hints, ElementsAre("50 W", "the radio is busy", "50 W"));
}

// Whole watts go to the server before any reading, unpadded, and are read back after 200 ms.
TEST_F(ServerPowerTest, SetSendsWattsAndReadsBack) {
    settings.PButton[3] = "20";
    power.PowerButtonClick(link, 3);
    power.SetTxPWR(link, "005");
    EXPECT_THAT(server->calls, ElementsAre("WritePower 20", "WritePower 5"));
    EXPECT_THAT(panel.intervals, ElementsAre(200, 200));
}

// OmniRig has no power control: each poll says so in the hint and raises nothing, so no box comes up every
// two seconds; a click still reports it.
TEST_F(ServerPowerTest, AServerWithoutPowerControlLeavesAQuietHint) {
    server->serverPower = false;
    const std::string hint =
        "This rig server has no power control of its own: choose the raw CAT commands in Settings";
    EXPECT_NO_THROW(power.OnStartDelayedAskTxPWR(link));
    EXPECT_NO_THROW(power.OnStartDelayedAskTxPWR(link));
    EXPECT_THAT(server->calls, ElementsAre("ReadPower", "ReadPower"));
    EXPECT_THAT(panel.hints, ElementsAre(hint, hint));
    EXPECT_THAT(panel.intervals, ElementsAre(0, 0));
    EXPECT_THAT(panel.messages, IsEmpty());

    panel.Clear();
    EXPECT_THROW(power.PowerButtonClick(link, 1), RigError);
    EXPECT_THAT(panel.intervals, IsEmpty());
}

} // namespace
} // namespace tarvex
