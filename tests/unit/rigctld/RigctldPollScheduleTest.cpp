#include "rig/rigctld/RigctldPollSchedule.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace tarvex {
namespace {

// How many times each item is read in durationMs, rounds taken whenever something is due.
std::map<PollItem, int> ReadsOver(RigctldPollSchedule& schedule, std::int64_t fromMs,
                                  std::int64_t durationMs) {
    std::map<PollItem, int> reads;
    for (std::int64_t now = fromMs; now < fromMs + durationMs; now = schedule.NextDueMs())
        for (const PollItem item : schedule.TakeDue(now))
            ++reads[item];
    return reads;
}

TEST(RigctldPollSchedule, ReadsRareItemsLessOftenAndFollowsAMovingDialFaster) {
    RigctldPollSchedule schedule(250);
    // The first round reads everything.
    EXPECT_EQ(schedule.TakeDue(0).size(), static_cast<std::size_t>(PollItemCount));

    auto reads = ReadsOver(schedule, 250, 10000);
    EXPECT_EQ(reads[PollItem::Frequency], 40);
    EXPECT_EQ(reads[PollItem::VfoAndSplit], 10);
    EXPECT_EQ(reads[PollItem::Mode], 5);
    EXPECT_EQ(reads[PollItem::OtherFrequency], 2);

    // The dial moved: every 80 ms until it has been still for 1.5 s, then every 250 ms again.
    const std::int64_t moved = schedule.NextDueMs();
    schedule.TakeDue(moved);
    schedule.FrequencyChanged(moved);
    reads = ReadsOver(schedule, moved, 1500);
    EXPECT_GE(reads[PollItem::Frequency], 1500 / RigctldPollSchedule::FastPollMs - 1);
    reads = ReadsOver(schedule, moved + 1500, 2500);
    EXPECT_LE(reads[PollItem::Frequency], 2500 / 250 + 1);

    // With split on, the other VFO is the transmit frequency: read with the split.
    schedule.SplitIs(true);
    reads = ReadsOver(schedule, schedule.NextDueMs(), 10000);
    EXPECT_NEAR(reads[PollItem::OtherFrequency], reads[PollItem::VfoAndSplit], 1);
}

} // namespace
} // namespace tarvex
