#pragma once

#include "rig/ReadGaps.h"
#include "rig/RigState.h"
#include "rig/rigctld/RigctldPollSchedule.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

class RigctldCacheLimit;
class RigctldCaps;
class RigctldCommands;
class RigctldLink;
struct RigctldReply;

// Polls rigctld through an open link in rounds: the items due by the schedule are written at once, so a
// round costs one network round trip, and the state seen is applied when the round's last answer is in.
// One round is under way at a time.
//
// Each read stands alone. rigctld carries out one command at a time for all its clients, so a read the radio
// leaves unanswered holds everything behind it until rigctld gives up on the radio: the current VFO's
// frequency goes first, and the reads that failed before go last. A round whose next answer is more than
// ReadAnswerMs in coming is applied with what it has, and the next round waits for the late answers; once a
// read has failed, rigctld gets RadioSilentMs for each read, as it may be waiting for the radio. A read
// that rigctld refuses or leaves unanswered (ReadGaps) shows its value as not known yet: a frequency
// as 0, the mode as none, split as off, and the VFO in use as the one selected last, as rigctld itself
// assumes; it is asked again only rarely. The link is the poll's business only when the current VFO's
// frequency or two reads in a row go unanswered: that is the radio gone silent, shown as the link down while
// the poll goes on on the same connection (rigctld opens the radio again before it reads the next command,
// and a second connection meanwhile can make Hamlib 4.5 abort). Nor is a read made that would
// make rigctld select a VFO at the radio (RigctldCaps): the VFO not in use then keeps what the panel knows of
// it, the frequency last read there or set by the panel.
class RigctldPoller : public QObject {
public:
    // What a round changed: ParamsChange bits (the frequency and mode bits, new pair and split codes).
    // radioAnswers: the link may be shown up. After a link lost in the middle of a round, the radio has to
    // answer a round whole first: rigctld 4.7 answers the frequency of a silent radio from its cache.
    using RoundHandler = std::function<void(std::int32_t changed, bool wroteMeanwhile, bool radioAnswers)>;
    // The radio stopped answering: the link is to be shown down until a round is answered whole.
    using SilenceHandler = std::function<void(const std::string& reason)>;
    // The reads that fail changed (ReadGaps::Describe).
    using GapsHandler = std::function<void()>;

    // Longest wait for a read's next answer before the round is applied without it.
    static constexpr int ReadAnswerMs = 1000;

    // cache: the daemon's cache timeout, for telling the reads that reached the radio.
    RigctldPoller(RigctldLink& link, RigctldCaps& caps, const RigctldCacheLimit& cache, int pollMs,
                  RoundHandler onRound, SilenceHandler onSilence, GapsHandler onGaps);

    // Starts polling the opened link with a round that reads everything.
    void Start();
    // Another daemon or radio, perhaps: the reads that failed are asked again.
    void ForgetGaps() { gaps_.Forget(); }
    // Stops polling; a round under way is forgotten.
    void Stop();
    // The radio left something unanswered beyond all patience (a write, or the link overdue): the link is
    // shown up again only once a round that starts after now is answered whole.
    void RadioSilent();
    // A new poll interval, for the next Start.
    void SetPollMs(int pollMs) { schedule_ = RigctldPollSchedule(pollMs); }
    // The panel selected this VFO.
    void VfoSelected(RigVfo vfo) { selected_ = vfo; }
    // The panel set vfo's frequency and rigctld took it. Where the poll cannot read that VFO without
    // selecting it at the radio, this is what the panel knows of it.
    void FrequencyWritten(RigVfo vfo, std::int32_t hz) { written_[Index(vfo)] = hz; }
    // A write went out. With readAll (a write to the radio's state, not a raw command) a round that reads
    // everything follows once the writes of this turn are queued.
    void WriteSent(bool readAll);

    const RigState& State() const { return state_; }
    // What the radio does not tell, or nothing.
    std::optional<std::string> Gaps() const { return gaps_.Describe(); }
    bool Polled() const { return polled_; }
    // The shortest pause between two reads of the same item: rigctld's cache must be shorter.
    int FastestMs() const { return schedule_.FastestMs(); }

private:
    struct Round;
    struct Read;
    using Take = std::function<bool(RigState& seen, const RigctldReply& reply)>;
    // What a read's value is while the radio does not give it.
    using NotKnown = std::function<void(RigState& seen)>;

    RigctldCommands Commands() const;
    void StartRound();
    // relation: what tells this read from another of the same command ("of the other VFO").
    void Ask(Round& round, PollItem item, const std::string& line, Take take, NotKnown notKnown,
             std::string_view relation = {});
    void AskFrequency(Round& round, PollItem item, RigVfo vfo, RigVfo current);
    void AskOtherFrequency(Round& round, PollItem item, RigVfo current);
    void Send(const std::shared_ptr<Round>& round, std::size_t index);
    void Answered(const std::shared_ptr<Round>& round, std::size_t index, const RigctldReply& reply);
    void Apply(Round& round, bool whole);
    static std::size_t Index(RigVfo vfo) { return vfo == RigVfo::A ? 0 : 1; }
    void ArmTimer();

    RigctldLink& link_;
    RigctldCaps& caps_;
    const RigctldCacheLimit& cache_;
    RigctldPollSchedule schedule_;
    RoundHandler onRound_;
    SilenceHandler onSilence_;
    GapsHandler onGaps_;
    QTimer timer_;
    QTimer answerDeadline_;
    std::shared_ptr<Round> round_; // the round under way
    RigState state_;
    RigVfo selected_ = RigVfo::A;
    std::array<std::optional<std::int32_t>, 2> written_;   // by Index
    std::array<std::int64_t, PollItemCount> answeredMs_{}; // each item's last answer
    ReadGaps gaps_;                                        // by rigctld's command names
    std::optional<std::string> lastUnanswered_; // the last reply's read, when rigctld gave up on it
    bool mustAnswerWhole_ = false;              // the link was lost in the middle of a round
    bool radioSilent_ = false;                  // the poll found the whole radio silent and dropped the link
    bool polled_ = false;
    bool running_ = false;
    unsigned roundSerial_ = 0;
    unsigned writes_ = 0;
};

} // namespace tarvex
