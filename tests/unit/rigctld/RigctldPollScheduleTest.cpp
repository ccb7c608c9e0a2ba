#include "rig/rigctld/RigctldPollSchedule.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tarvex {
namespace {

struct Reads {
    std::map<PollItem, int> items;
    int rounds = 0;
};

// How many times each item is read in durationMs, and in how many rounds, rounds taken whenever something
// is due.
Reads ReadsOver(RigctldPollSchedule& schedule, std::int64_t fromMs, std::int64_t durationMs) {
    Reads reads;
    for (std::int64_t now = fromMs; now < fromMs + durationMs; now = schedule.NextDueMs()) {
        const std::vector<PollItem> due = schedule.TakeDue(now);
        reads.rounds += due.empty() ? 0 : 1;
        for (const PollItem item : due)
            ++reads.items[item];
    }
    return reads;
}

TEST(RigctldPollSchedule, ReadsRareItemsLessOftenAndFollowsAMovingDialFaster) {
    RigctldPollSchedule schedule(250);
    // The first round reads everything.
    EXPECT_EQ(schedule.TakeDue(0).size(), static_cast<std::size_t>(PollItemCount));

    auto reads = ReadsOver(schedule, 250, 10000);
    EXPECT_EQ(reads.items[PollItem::Frequency], 40);
    EXPECT_EQ(reads.items[PollItem::VfoAndSplit], 10);
    EXPECT_EQ(reads.items[PollItem::Mode], 5);
    EXPECT_EQ(reads.items[PollItem::OtherFrequency], 2);

    // The dial moved: every 80 ms until it has been still for 1.5 s, then every 250 ms again.
    const std::int64_t moved = schedule.NextDueMs();
    schedule.TakeDue(moved);
    schedule.FrequencyChanged(moved);
    reads = ReadsOver(schedule, moved, 1500);
    EXPECT_GE(reads.items[PollItem::Frequency], 1500 / RigctldPollSchedule::FastPollMs - 1);
    reads = ReadsOver(schedule, moved + 1500, 2500);
    EXPECT_LE(reads.items[PollItem::Frequency], 2500 / 250 + 1);

    // With split on, the other VFO is the transmit frequency: read with the split.
    schedule.SplitIs(true);
    reads = ReadsOver(schedule, schedule.NextDueMs(), 10000);
    EXPECT_NEAR(reads.items[PollItem::OtherFrequency], reads.items[PollItem::VfoAndSplit], 1);
}

// What one item's reads took the daemon, in ms, each measure once.
struct Measured {
    PollItem item;
    std::vector<double> ms;
};

struct CostCase {
    const char* name;
    int pollMs;
    std::vector<Measured> measured;
    int splitReadsAtLeast; // in 60 s of a still dial
    int splitReadsAtMost;
    int frequencyReadsAtLeast;

    friend void PrintTo(const CostCase& tested, std::ostream* out) { *out << tested.name; }
};

// Frequency reads a second that a still dial's poll costs the radio over 60 s, each read weighed by its
// median time against a frequency read's.
double CostPerSecond(const Reads& reads, const std::vector<Measured>& measured) {
    std::map<PollItem, double> ms;
    for (const Measured& m : measured) {
        std::vector<double> sorted = m.ms;
        std::sort(sorted.begin(), sorted.end());
        ms[m.item] = sorted[sorted.size() / 2];
    }
    double cost = 0;
    for (const auto& [item, count] : reads.items)
        cost += count * (ms.count(item) ? ms[item] : ms[PollItem::Frequency]) / ms[PollItem::Frequency];
    return cost / 60;
}

class RigctldPollCost : public testing::TestWithParam<CostCase> {};

TEST_P(RigctldPollCost, RareReadsSpreadOutOnlyAsFarAsTheRadiosBudgetNeeds) {
    const CostCase& c = GetParam();
    RigctldPollSchedule schedule(c.pollMs);
    schedule.TakeDue(0);
    for (const Measured& m : c.measured)
        for (const double ms : m.ms)
            schedule.Took(m.item, ms);

    const Reads reads = ReadsOver(schedule, schedule.NextDueMs(), 60000);
    EXPECT_GE(reads.items.at(PollItem::VfoAndSplit), c.splitReadsAtLeast);
    EXPECT_LE(reads.items.at(PollItem::VfoAndSplit), c.splitReadsAtMost);
    // The mode goes at half the split's pace, the other VFO every 5 s.
    EXPECT_NEAR(reads.items.at(PollItem::Mode) * 2, reads.items.at(PollItem::VfoAndSplit), 2);
    EXPECT_NEAR(reads.items.at(PollItem::OtherFrequency), 12, 1);
    EXPECT_GE(reads.items.at(PollItem::Frequency), c.frequencyReadsAtLeast);
    EXPECT_LE(reads.items.at(PollItem::Frequency), 60000 / c.pollMs + 1);
    // Every round reads the current VFO's frequency: what else is due goes with it.
    EXPECT_EQ(reads.rounds, reads.items.at(PollItem::Frequency));
    // Flrig's 10 commands a second on the costliest radio measured, less the power reading's half.
    if (c.splitReadsAtMost < 60) {
        EXPECT_LE(CostPerSecond(reads, c.measured), 9.5);
    }
}

// The FT-991's measures behind rigctld 4.5.4 (ms): a frequency 3.4, the VFO and split 6.5, the mode 9.7.
const std::vector<Measured> Ft991{{PollItem::Frequency, {3.4, 3.4, 3.5}},
                                  {PollItem::VfoAndSplit, {6.5, 6.5, 6.5}},
                                  {PollItem::Mode, {9.7, 9.7, 9.7}}};

INSTANTIATE_TEST_SUITE_P(
    Radios, RigctldPollCost,
    testing::Values(
        // Nothing measured yet: the rare reads keep their pace.
        CostCase{"NotMeasured", 140, {}, 59, 61, 427},
        // Too few measures are no rule.
        CostCase{
            "TooFewMeasures",
            140,
            {{PollItem::Frequency, {3.4, 3.4}}, {PollItem::VfoAndSplit, {60.0}}, {PollItem::Mode, {90.0}}},
            59,
            61,
            427},
        // The FT-991 at 250 ms: the split's two commands and the mode's three fit.
        CostCase{"CheapReads", 250, Ft991, 59, 61, 239},
        // At 140 ms they do not: they are spread out, the frequency keeps its pace.
        CostCase{"SpreadOut", 140, Ft991, 30, 45, 427},
        // The FTDX-101D at 140 ms: the VFO and split cost three commands, spread out as far as they go, and
        // the frequency gives way a little.
        CostCase{"CostlyReads",
                 140,
                 {{PollItem::Frequency, {6.4, 6.5, 6.4}},
                  {PollItem::VfoAndSplit, {18.8, 18.7, 18.8}},
                  {PollItem::Mode, {12.5, 12.5, 12.6}},
                  {PollItem::OtherFrequency, {6.4, 6.4, 6.4}}},
                 29,
                 31,
                 400},
        // Reads costlier still: spread out as far as they go, and the frequency gives way.
        CostCase{"CostlierStill",
                 140,
                 {{PollItem::Frequency, {5.0, 5.0, 5.0}},
                  {PollItem::VfoAndSplit, {30.0, 30.0, 30.0}},
                  {PollItem::Mode, {20.0, 20.0, 20.0}}},
                 29,
                 31,
                 300},
        // A read that waited behind another client's command, or came in with the one before, is not what it
        // costs.
        CostCase{"OddMeasuresAmongMany",
                 250,
                 {{PollItem::Frequency, {3.4, 3.4, 3.4, 0.01, 40.0}},
                  {PollItem::VfoAndSplit, {6.6, 60.0, 6.6, 6.7, 0.01}},
                  {PollItem::Mode, {9.8, 0.02, 9.8, 9.9, 42.0}}},
                 59,
                 61,
                 239},
        // A poll so fast that the frequency alone is over the budget: the frequency slows down, the rare
        // reads do not stop.
        CostCase{"FrequencyAloneOverBudget", 50, Ft991, 29, 31, 420}),
    [](const testing::TestParamInfo<CostCase>& tested) { return std::string(tested.param.name); });

} // namespace
} // namespace tarvex
