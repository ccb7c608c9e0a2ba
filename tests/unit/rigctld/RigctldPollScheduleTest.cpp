#include "rig/rigctld/RigctldPollSchedule.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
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

    friend void PrintTo(const CostCase& tested, std::ostream* out) { *out << tested.name; }
};

// Frequency reads a second the still dial's poll costs the radio over 60 s, each read weighed by its time
// against a frequency read's.
double CostPerSecond(const std::map<PollItem, int>& reads, const std::map<PollItem, double>& costs) {
    double cost = 0;
    for (const auto& [item, count] : reads)
        cost += count * costs.at(item);
    return cost / 60;
}

class RigctldPollCost : public testing::TestWithParam<CostCase> {};

TEST_P(RigctldPollCost, RareReadsSpreadOutOnlyAsFarAsTheRadiosBudgetNeeds) {
    const CostCase& c = GetParam();
    RigctldPollSchedule schedule(c.pollMs);
    schedule.TakeDue(0);
    std::map<PollItem, double> costs{{PollItem::Frequency, 1},
                                     {PollItem::VfoAndSplit, 1},
                                     {PollItem::Mode, 1},
                                     {PollItem::OtherFrequency, 1}};
    // The longest frequency read reached the radio: one command; the others cost their time against it.
    double unitMs = 1;
    for (const Measured& m : c.measured)
        for (const double ms : m.ms) {
            schedule.Took(m.item, ms);
            if (m.item == PollItem::Frequency)
                unitMs = std::max(unitMs == 1 ? 0 : unitMs, ms);
        }
    // What a read costs as a rule: its median measure.
    for (const Measured& m : c.measured) {
        std::vector<double> sorted = m.ms;
        std::sort(sorted.begin(), sorted.end());
        costs[m.item] = sorted[sorted.size() / 2] / unitMs;
    }

    const auto reads = ReadsOver(schedule, schedule.NextDueMs(), 60000);
    EXPECT_GE(reads.at(PollItem::VfoAndSplit), c.splitReadsAtLeast);
    EXPECT_LE(reads.at(PollItem::VfoAndSplit), c.splitReadsAtMost);
    // The current VFO's frequency keeps the operator's interval whatever the rest costs, the other VFO its 5
    // s.
    EXPECT_NEAR(reads.at(PollItem::Frequency), 60000 / c.pollMs, 2);
    EXPECT_NEAR(reads.at(PollItem::OtherFrequency), 12, 1);
    // flrig's 10.5 commands a second less the power reading's half, where the rare reads can give way.
    if (c.splitReadsAtLeast > 15) {
        EXPECT_LE(CostPerSecond(reads, costs), 10.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Radios, RigctldPollCost,
    testing::Values(
        // Nothing measured yet: the rare reads keep their pace.
        CostCase{"NotMeasured", 250, {}, 59, 61},
        // The FT-991 at 250 ms: the split's two commands and the mode's three fit.
        CostCase{"CheapReads",
                 250,
                 {{PollItem::Frequency, {3.4}},
                  {PollItem::VfoAndSplit, {6.6}},
                  {PollItem::Mode, {9.8}},
                  {PollItem::OtherFrequency, {3.4}}},
                 59,
                 61},
        // The FTDX-101D at 150 ms: VFO and split cost five commands, so they give way.
        CostCase{"CostlyReads",
                 150,
                 {{PollItem::Frequency, {6.4}},
                  {PollItem::VfoAndSplit, {18.8}},
                  {PollItem::Mode, {12.7}},
                  {PollItem::OtherFrequency, {6.4}}},
                 30,
                 50},
        // A read that waited behind a write, or came in with the one before, is not what it costs.
        CostCase{"OddMeasuresAmongMany",
                 250,
                 {{PollItem::Frequency, {3.4, 3.4, 3.4, 3.4, 3.5}},
                  {PollItem::VfoAndSplit, {6.6, 60.0, 6.6, 6.7, 0.01}},
                  {PollItem::Mode, {9.8, 0.02, 9.8, 9.9, 42.0}}},
                 59,
                 61},
        // A daemon with a cache answers most frequency reads from it: they cost the radio nothing, and the
        // VFO, split and mode reads, which reach the radio, fit beside the few that do.
        CostCase{"CachedFrequency",
                 150,
                 {{PollItem::Frequency, {0.2, 0.2, 3.4, 0.2, 0.2, 3.4, 0.2, 0.2, 3.4}},
                  {PollItem::VfoAndSplit, {6.6}},
                  {PollItem::Mode, {9.8}}},
                 59,
                 61},
        // A poll so fast that the frequency alone is over the budget: the rare reads slow down, not stop.
        CostCase{"FrequencyAloneOverBudget",
                 80,
                 {{PollItem::Frequency, {3.4}}, {PollItem::VfoAndSplit, {6.6}}, {PollItem::Mode, {9.8}}},
                 14,
                 16}),
    [](const testing::TestParamInfo<CostCase>& tested) { return std::string(tested.param.name); });

} // namespace
} // namespace tarvex
