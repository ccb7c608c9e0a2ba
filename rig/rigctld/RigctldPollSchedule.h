#pragma once

#include <array>
#include <cstdint>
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
// split on it is the transmit frequency and goes with the split). A full read (after a write or a VFO or
// split change) makes everything due at once.
class RigctldPollSchedule {
public:
    static constexpr int FastPollMs = 80;
    static constexpr int QuietAfterMs = 1500;
    // What each read costs the radio, per radio simulated here, is in docs/how-the-poll-works.md: the VFO and
    // split 1 to 5 CAT commands, the mode 2 to 3, a frequency 1.
    static constexpr int SplitEveryMs = 1000;
    static constexpr int ModeEveryMs = 2000;
    static constexpr int OtherVfoEveryMs = 5000;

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

private:
    int EveryMs(PollItem item, std::int64_t nowMs) const;

    int pollMs_;
    bool split_ = false;
    std::int64_t movingUntilMs_ = -1;
    std::array<std::int64_t, PollItemCount> dueMs_{};
};

} // namespace tarvex
