#pragma once

#include "rig/rigctld/RigStateCodes.h"
#include "rig/rigctld/RigctldPollSchedule.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace tarvex {

class RigctldCaps;
class RigctldLink;
struct RigctldReply;

// Polls rigctld through an open link in rounds: the items due by the schedule are written at once, so a
// round costs one network round trip, and the state seen is applied when the round's last answer is in.
// One round is under way at a time. A read that rigctld says the radio cannot do (RPRT -11, not available,
// or -4, not implemented: Icom radios cannot tell which VFO is in use) is not a fault: it is not asked
// again on this connection, and its value stays what the panel knows; the VFO in use is then the one
// selected last, as rigctld itself assumes. Nor is a read made that would make rigctld select a VFO at the
// radio (RigctldCaps): the VFO not in use then keeps what the panel knows of it, the frequency last read
// there or set by the panel.
class RigctldPoller : public QObject {
public:
    // What a round changed: ParamsChange bits (the frequency and mode bits, new pair and split codes).
    using RoundHandler = std::function<void(std::int32_t changed, bool wroteMeanwhile)>;
    // The link cannot be trusted any more: drop it.
    using FailureHandler = std::function<void(const std::string& reason)>;
    // rigctld refused a read (reason set) or answered it again (reason empty).
    using RefusalHandler = std::function<void(const std::string& request, const std::string& reason)>;

    RigctldPoller(RigctldLink& link, RigctldCaps& caps, int pollMs, RoundHandler onRound,
                  FailureHandler onFailure, RefusalHandler onRefusal);

    // Starts polling the opened link with a round that reads everything.
    void Start();
    // Stops polling; a round under way is forgotten.
    void Stop();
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
    bool Polled() const { return polled_; }
    // The shortest pause between two reads of the same item: rigctld's cache must be shorter.
    int FastestMs() const { return schedule_.FastestMs(); }

private:
    struct Round;
    using Take = std::function<bool(RigState& seen, const RigctldReply& reply)>;

    void StartRound();
    void Read(const std::shared_ptr<Round>& round, PollItem item, const std::string& line, Take take);
    void ReadFrequency(const std::shared_ptr<Round>& round, PollItem item, RigVfo vfo, RigVfo current);
    void ReadOtherFrequency(const std::shared_ptr<Round>& round, PollItem item, RigVfo current);
    void Finish(const Round& round);
    static std::size_t Index(RigVfo vfo) { return vfo == RigVfo::A ? 0 : 1; }
    void ArmTimer();

    RigctldLink& link_;
    RigctldCaps& caps_;
    RigctldPollSchedule schedule_;
    RoundHandler onRound_;
    FailureHandler onFailure_;
    RefusalHandler onRefusal_;
    QTimer timer_;
    RigState state_;
    RigVfo selected_ = RigVfo::A;
    std::array<std::optional<std::int32_t>, 2> written_; // by Index
    // The reads (rigctld's command names) that the radio cannot do.
    std::set<std::string, std::less<>> cannotTell_;
    bool polled_ = false;
    bool running_ = false;
    unsigned roundSerial_ = 0;
    bool inFlight_ = false;
    unsigned writes_ = 0;
};

} // namespace tarvex
