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

TEST(RigctldPollSchedule, ARefusedReadWaitsLongerEachTimeUpToEightSecondsAndTheOthersGoOn) {
    RigctldPollSchedule schedule(250);
    schedule.TakeDue(0);
    std::vector<std::int64_t> pauses;
    std::int64_t now = 0;
    for (int refusal = 0; refusal < 6; ++refusal) {
        schedule.Refused(PollItem::Mode, now);
        std::int64_t next = now;
        // The frequency goes on being read meanwhile.
        int frequencyReads = 0;
        for (bool modeRead = false; !modeRead;) {
            next = schedule.NextDueMs();
            for (const PollItem item : schedule.TakeDue(next)) {
                modeRead = modeRead || item == PollItem::Mode;
                frequencyReads += item == PollItem::Frequency;
            }
        }
        pauses.push_back(next - now);
        EXPECT_GE(frequencyReads, 1);
        now = next;
    }
    EXPECT_EQ(pauses, (std::vector<std::int64_t>{500, 1000, 2000, 4000, 8000, 8000}));

    // Answered again: back to its usual pace.
    schedule.Answered(PollItem::Mode);
    schedule.ReadAllNow(now + 1);
    const auto reads = ReadsOver(schedule, now + 1, 10000);
    EXPECT_GE(reads.at(PollItem::Mode), 4);
}

} // namespace
} // namespace tarvex
