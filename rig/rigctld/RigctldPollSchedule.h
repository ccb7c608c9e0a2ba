#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarvex {

// What a poll round can read.
enum class PollItem { Frequency, VfoAndSplit, Mode, OtherFrequency };
inline constexpr int PollItemCount = 4;

// When each item is read next. Times are in ms on one steady clock.
//
// The current VFO's frequency is read every poll interval, and every FastPollMs while the dial moves (until
// it has been still for QuietAfterMs). What rarely changes is read less often: the VFO and split every
// SplitEveryMs, the mode every ModeEveryMs, the other VFO every OtherVfoEveryMs while split is off (with
// split on it is the transmit frequency and goes with the split). Where the VFO, split and mode reads cost
// the radio so much that a still dial's poll would ask more of it than BudgetReadsPerSecond, they are spread
// out further, both alike: their cost is learned from the time the daemon takes over each, against a
// frequency read. A full
// read (after a write or a VFO or split change) makes everything due at once.
class RigctldPollSchedule {
public:
    static constexpr int FastPollMs = 80;
    static constexpr int QuietAfterMs = 1500;
    // CAT commands each read costs, measured behind rigctld 4.5.4 and 4.7.2 on the radios simulated here
    // (docs/how-the-poll-works.md): the frequency and the other VFO 1 on each, the VFO and split 1 to 5,
    // the mode 2 to 3.
    static constexpr int SplitEveryMs = 1000;
    static constexpr int ModeEveryMs = 2000;
    static constexpr int OtherVfoEveryMs = 5000;
    // What a still dial's poll may ask of the radio each second, counted in frequency reads (one CAT
    // command each): flrig's load on the same radio (10.5 commands/s) less the power reading's half a
    // command, and half a command more for counting by time (a short answer takes less time than a long
    // one).
    static constexpr double BudgetReadsPerSecond = 9.5;
    // The VFO, split and mode reads are spread out at most this much.
    static constexpr double LongestStretch = 4.0;

    explicit RigctldPollSchedule(int pollMs);

    // The items due at nowMs, and from then on counted as read.
    std::vector<PollItem> TakeDue(std::int64_t nowMs);
    // When the next item falls due.
    std::int64_t NextDueMs() const;
    // The shortest pause between reads of the current VFO's frequency: what rigctld's cache must not outlast.
    int FastestMs() const;

    void ReadAllNow(std::int64_t nowMs);
    void FrequencyChanged(std::int64_t nowMs);
    void SplitIs(bool on) { split_ = on; }
    // Reading item took the daemon ms, from its turn to its answer.
    void Took(PollItem item, double ms);
    // How far the VFO, split and mode reads are spread out beyond their pace: 1 until their cost is known,
    // and while the budget allows it.
    double Stretch() const;

private:
    static constexpr std::size_t MeasuresKept = 9;
    struct Measures {
        std::array<double, MeasuresKept> ms{};
        std::size_t count = 0;
    };

    // How often item is read with the dial still, before any stretch.
    int PaceMs(PollItem item) const;
    int EveryMs(PollItem item, std::int64_t nowMs) const;
    // Of the last measures of item, the one with fromTop longer ones (or the shortest); nothing while not
    // measured.
    std::optional<double> TookMs(PollItem item, std::size_t fromTop) const;
    // What reading item takes the daemon, in ms, as a rule; nothing while not measured.
    std::optional<double> TypicalMs(PollItem item) const;

    int pollMs_;
    bool split_ = false;
    std::array<Measures, PollItemCount> took_{};
    std::int64_t movingUntilMs_ = -1;
    std::array<std::int64_t, PollItemCount> dueMs_{};
};

} // namespace tarvex
