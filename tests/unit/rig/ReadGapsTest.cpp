#include "rig/ReadGaps.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvex {
namespace {

enum class Answer { Value, Refusal, Silence };

struct GapCase {
    const char* name;
    std::vector<Answer> answers; // one a second, from 0 s
    bool failingAfter;           // the value is not known after the last answer
    long restsUntilMs;           // when the read may be asked again after the last answer; -1: at once
};

// Within a minute of the last answer, as the panel asks: every second while it may.
const GapCase Cases[] = {
    {"answered", {Answer::Value}, false, -1},
    {"refused once: the radio's passing state", {Answer::Refusal}, true, -1},
    {"refused twice in a row", {Answer::Refusal, Answer::Refusal}, true, 1000 + 60000},
    // Right after a refusal rigctld may answer from its cache, with the value from before.
    {"refused, answered, refused", {Answer::Refusal, Answer::Value, Answer::Refusal}, true, 2000 + 60000},
    {"unanswered once", {Answer::Silence}, true, 60000},
    {"refused, then unanswered", {Answer::Refusal, Answer::Silence}, true, 1000 + 60000},
    {"answered after a rest", {Answer::Silence, Answer::Value}, false, -1},
};

TEST(ReadGaps, ARefusedReadRestsAfterTwoInAMinuteAnUnansweredOneAtOnceAndAValueEndsTheFailure) {
    for (const GapCase& gapCase : Cases) {
        SCOPED_TRACE(gapCase.name);
        ReadGaps gaps;
        std::int64_t now = 0;
        for (const Answer answer : gapCase.answers) {
            if (answer == Answer::Value)
                gaps.Answered("get_mode");
            else if (answer == Answer::Refusal)
                gaps.Refused("get_mode", "refused", now);
            else
                gaps.Unanswered("get_mode", "silent", now);
            now += 1000;
        }
        const std::int64_t last = now - 1000;
        EXPECT_EQ(gaps.Failing("get_mode"), gapCase.failingAfter);
        if (gapCase.restsUntilMs < 0) {
            EXPECT_TRUE(gaps.MayAsk("get_mode", last + 1));
        } else {
            EXPECT_FALSE(gaps.MayAsk("get_mode", gapCase.restsUntilMs - 1));
            EXPECT_TRUE(gaps.MayAsk("get_mode", gapCase.restsUntilMs));
        }
        // Refusals a minute apart are not the radio's answer.
        if (gapCase.answers.size() == 1 && gapCase.answers[0] == Answer::Refusal) {
            gaps.Refused("get_mode", "refused", last + 60000);
            EXPECT_TRUE(gaps.MayAsk("get_mode", last + 60001));
        }
        // The other reads go on.
        EXPECT_TRUE(gaps.MayAsk("get_freq", last + 1));
        EXPECT_FALSE(gaps.Failing("get_freq"));
    }
}

TEST(ReadGaps, SaysEachFailingReadOnceWithItsLatestReasonUntilForgotten) {
    ReadGaps gaps;
    EXPECT_FALSE(gaps.Describe());
    gaps.Refused("get_mode", "rigctld refuses \"+m\" (RPRT -1)", 0);
    gaps.Unanswered("get_vfo_info", "the radio does not answer \"+\\get_vfo_info VFOB\" (RPRT -5)", 0);
    gaps.Refused("get_mode", "rigctld refuses \"+m\" (RPRT -9)", 1000);
    EXPECT_EQ(gaps.Describe(), "rigctld refuses \"+m\" (RPRT -9); the radio does not answer "
                               "\"+\\get_vfo_info VFOB\" (RPRT -5)");
    gaps.Answered("get_mode");
    EXPECT_EQ(gaps.Describe(), "the radio does not answer \"+\\get_vfo_info VFOB\" (RPRT -5)");
    // A read the radio has not at all is not asked for a minute, yet is no gap to show.
    gaps.Unavailable("get_vfo", 0);
    EXPECT_TRUE(gaps.Failing("get_vfo"));
    EXPECT_FALSE(gaps.MayAsk("get_vfo", 59999));
    EXPECT_EQ(gaps.Describe(), "the radio does not answer \"+\\get_vfo_info VFOB\" (RPRT -5)");
    gaps.Answered("get_vfo_info");
    EXPECT_FALSE(gaps.Any()) << "an unavailable read is no sign of a radio that leaves reads unanswered";
    EXPECT_FALSE(gaps.Describe());
    // The whole radio silent: its unanswered reads are forgotten, its refusals kept.
    gaps.Refused("get_mode", "rigctld refuses \"+m\" (RPRT -9)", 2000);
    gaps.Unanswered("get_split_vfo", "the radio does not answer \"+s\" (RPRT -5)", 2000);
    gaps.ForgetUnanswered();
    EXPECT_EQ(gaps.Describe(), "rigctld refuses \"+m\" (RPRT -9)");
    EXPECT_TRUE(gaps.MayAsk("get_split_vfo", 2001));
    gaps.Forget();
    EXPECT_FALSE(gaps.Any());
    EXPECT_FALSE(gaps.Describe());
    EXPECT_TRUE(gaps.MayAsk("get_vfo_info", 1));
}

} // namespace
} // namespace tarvex
