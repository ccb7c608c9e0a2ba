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

// An item's place in arrays of PollItemCount.
inline std::size_t ItemIndex(PollItem item) {
    return static_cast<std::size_t>(item);
}

// When each item is read next. Times are in ms on one steady clock.
//
// The current VFO's frequency is read every poll interval, and every FastPollMs while the dial moves (until
// it has been still for QuietAfterMs). What rarely changes is read less often: the VFO and split every
// SplitEveryMs, the mode every ModeEveryMs, the other VFO every OtherVfoEveryMs while split is off (with
// split on it is the transmit frequency and goes with the split). An item due within half a frequency
// interval of a frequency read goes with it, so that a still dial costs one round per interval. A full read
// (after a write or a VFO or split change) makes everything due at once.
//
// Where a still dial's poll would ask more of the radio than BudgetReadsPerSecond, the VFO, split and mode
// reads are spread out, all alike, up to LongestStretch; beyond that the frequency is read less often too.
// What each read costs is learned from the time the daemon took over the reads that reached the radio,
// against a frequency read's (one CAT command on every radio): a radio's reads differ from one model and
// one Hamlib release to the next (docs/how-the-poll-works.md).
class RigctldPollSchedule {
public:
    static constexpr int FastPollMs = 80;
    static constexpr int QuietAfterMs = 1500;
    static constexpr int SplitEveryMs = 1000;
    static constexpr int ModeEveryMs = 2000;
    static constexpr int OtherVfoEveryMs = 5000;
    // What a still dial's poll may ask of the radio each second, in frequency reads: under the 10 commands a
    // second that flrig asks of the costliest radio measured, with the power reading's half beside it.
    static constexpr double BudgetReadsPerSecond = 9.2;
    static constexpr double LongestStretch = 2.0;

    explicit RigctldPollSchedule(int pollMs);

    // The items due at nowMs, and from then on counted as read.
    std::vector<PollItem> TakeDue(std::int64_t nowMs);
    // When the next round is due.
    std::int64_t NextDueMs() const;
    // The shortest pause between reads of the current VFO's frequency: what rigctld's cache must not outlast.
    int FastestMs() const;

    void ReadAllNow(std::int64_t nowMs);
    void FrequencyChanged(std::int64_t nowMs);
    void SplitIs(bool on);
    // A read of item reached the radio and took the daemon ms.
    void Took(PollItem item, double ms);

private:
    // How often a still dial's items are read, once their cost is known.
    struct Pace {
        double stretch = 1;  // of the VFO, split and mode reads' intervals
        int frequencyMs = 0; // between reads of the current VFO's frequency
    };
    static constexpr std::size_t MeasuresKept = 9;
    // Fewer measures than this are no rule.
    static constexpr std::size_t MeasuresNeeded = 3;
    struct Measures {
        std::array<double, MeasuresKept> ms{};
        std::size_t count = 0;
    };

    int EveryMs(PollItem item, std::int64_t nowMs) const;
    // The median of item's last measures; nothing while too few.
    std::optional<double> TypicalMs(PollItem item) const;
    void UpdatePace();

    int pollMs_;
    bool split_ = false;
    Pace pace_;
    std::array<Measures, PollItemCount> took_{};
    std::int64_t movingUntilMs_ = -1;
    std::array<std::int64_t, PollItemCount> dueMs_{};
};

} // namespace tarvex
