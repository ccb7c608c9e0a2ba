#include "rig/rigctld/RigctldPoller.h"

#include "rig/rigctld/RigctldCacheLimit.h"
#include "rig/rigctld/RigctldCaps.h"
#include "rig/rigctld/RigctldCommands.h"
#include "rig/rigctld/RigctldLink.h"
#include "rig/rigctld/RigctldNames.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace tarvex {

namespace {

// A read's gap is the radio's whatever the VFOs are called and however rigctld is asked: with VFO
// arguments both VFOs' frequencies are one command.
std::string GapName(const std::string& line, std::string_view relation = {}) {
    return RigctldCommands::FramingOf(line).echo + std::string(relation);
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::optional<std::int32_t> ParseHz(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    char* end = nullptr;
    const double hz = std::strtod(text->c_str(), &end);
    if (end == text->c_str() || !std::isfinite(hz) || hz < 0)
        return std::nullopt;
    // Beyond what the 32-bit Freq properties hold (above 2.1 GHz): shown as no frequency, not as a fault.
    return hz > 2147483647.0 ? 0 : static_cast<std::int32_t>(std::llround(hz));
}

std::optional<std::int32_t> ParseInt(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text->c_str(), &end, 10);
    if (end == text->c_str() || *end != '\0')
        return std::nullopt;
    return static_cast<std::int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

bool TakeVfo(RigState& seen, const RigctldReply& reply) {
    const auto vfo = ParseVfoName(reply.Value("VFO").value_or(""));
    if (vfo)
        seen.rx = *vfo;
    return vfo.has_value();
}

// A split transmits on the VFO that does not receive, whatever rigctld names: with VFO B receiving, several
// back ends name B (the TS-590SG's on every release, the IC-7300's on 4.5, the FTDX-101D's on 4.7). Taken
// after the round's VFO read, or the VFO selected last where the radio cannot tell.
bool TakeSplit(RigState& seen, const RigctldReply& reply) {
    const auto split = ParseInt(reply.Value("Split"));
    seen.split = split.value_or(0) != 0;
    seen.tx = seen.split ? OtherVfo(seen.rx) : seen.rx;
    return split.has_value();
}

bool TakeMode(RigState& seen, const RigctldReply& reply) {
    const auto name = reply.Value("Mode");
    seen.mode = EncodeMode({name.value_or(""), ParseInt(reply.Value("Passband")).value_or(0)});
    return name.has_value();
}

} // namespace

// One read of a round.
struct RigctldPoller::Read {
    PollItem item;
    std::string line;
    std::string name; // what ReadGaps keeps: rigctld's name for the command, and for a frequency which VFO
    Take take;
    NotKnown notKnown;
    std::optional<RigVfo> frequencyOf;  // for a frequency read, the VFO it reads
    std::optional<RigctldReply> answer; // answered with a value
    bool failed = false;                // refused or unanswered, or not asked while it rests
    bool sent = false;
    bool replied = false;
};

// What one round reads and has seen so far, starting from the last state.
struct RigctldPoller::Round {
    RigState seen;
    unsigned serial = 0;
    unsigned writes = 0;
    std::vector<Read> reads; // in the order written
    std::size_t pending = 0;
    bool applied = false;
    bool stale = false;           // begun before the radio went silent: its answers do not show it back
    bool currentChanged = false;  // the frequency reads were made for another current VFO
    std::optional<RigVfo> unread; // the VFO not in use, which this round could not read
    // What each item's reads took the daemon, for the items whose reads reached the radio: those asked
    // longer after their last answer than the daemon's cache keeps it, and answered.
    std::array<std::optional<double>, PollItemCount> tookMs{};
};

RigctldPoller::RigctldPoller(RigctldLink& link, RigctldCaps& caps, const RigctldCacheLimit& cache, int pollMs,
                             RoundHandler onRound, SilenceHandler onSilence, GapsHandler onGaps)
    : link_(link), caps_(caps), cache_(cache), schedule_(pollMs), onRound_(std::move(onRound)),
      onSilence_(std::move(onSilence)), onGaps_(std::move(onGaps)) {
    timer_.setSingleShot(true);
    // A coarse timer wakes the event loop a few ms early and then again on time: two wake-ups per round.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { StartRound(); });
    answerDeadline_.setSingleShot(true);
    answerDeadline_.setInterval(ReadAnswerMs);
    connect(&answerDeadline_, &QTimer::timeout, this, [this] {
        // Applying may stop the poll, which lets go of the round.
        if (const std::shared_ptr<Round> round = round_; round && !round->applied)
            Apply(*round, false);
    });
}

void RigctldPoller::Start() {
    running_ = true;
    round_.reset();
    written_ = {};
    schedule_.ReadAllNow(NowMs());
    StartRound();
}

void RigctldPoller::Stop() {
    running_ = false;
    lastUnanswered_.reset();
    // The read that held the round when the link went: rigctld may still be waiting for the radio's answer
    // to it when the new connection's first reads come in; it goes last. Not so when the whole radio went
    // silent.
    if (round_) {
        const auto held = std::find_if(round_->reads.begin(), round_->reads.end(),
                                       [](const Read& read) { return read.sent && !read.replied; });
        const bool wasHeld = held != round_->reads.end();
        mustAnswerWhole_ = wasHeld || radioSilent_;
        if (wasHeld && round_->applied && held->item != PollItem::Frequency && !radioSilent_)
            gaps_.Suspect(held->name);
    }
    radioSilent_ = false;
    round_.reset();
    ++roundSerial_;
    timer_.stop();
    answerDeadline_.stop();
}

void RigctldPoller::RadioSilent() {
    mustAnswerWhole_ = true;
    if (round_)
        round_->stale = true;
}

void RigctldPoller::WriteSent(bool readAll) {
    ++writes_;
    if (!readAll)
        return;
    schedule_.ReadAllNow(NowMs());
    if (running_ && !round_)
        timer_.start(0);
}

void RigctldPoller::ArmTimer() {
    if (running_ && !round_)
        timer_.start(static_cast<int>(std::max<std::int64_t>(0, schedule_.NextDueMs() - NowMs())));
}

void RigctldPoller::StartRound() {
    if (!running_ || round_ || !link_.IsOpen())
        return;
    const std::int64_t now = NowMs();
    std::vector<PollItem> due = schedule_.TakeDue(now);
    // The first round also waits for what the daemon says of the radio: no measure of what reads cost.
    const bool measured = polled_;
    if (!polled_) {
        // The first round reads everything whatever is due.
        schedule_.ReadAllNow(now);
        due = schedule_.TakeDue(now);
    }
    if (due.empty()) {
        ArmTimer();
        return;
    }
    auto round = std::make_shared<Round>();
    round->seen = state_;
    round->serial = ++roundSerial_;
    round->writes = writes_;
    const RigctldCommands commands = Commands();
    if (gaps_.Failing(GapName(commands.GetVfo())))
        round->seen.rx = selected_;
    const RigVfo current = round->seen.rx;
    for (const PollItem item : due) {
        switch (item) {
        case PollItem::VfoAndSplit:
            Ask(
                *round, item, commands.GetVfo(),
                [this](RigState& seen, const RigctldReply& reply) {
                    caps_.TakeVfoName(reply.Value("VFO").value_or(""));
                    return TakeVfo(seen, reply);
                },
                [this](RigState& seen) { seen.rx = selected_; });
            Ask(*round, item, commands.GetSplit(), TakeSplit, [](RigState& seen) {
                seen.split = false;
                seen.tx = seen.rx;
            });
            break;
        case PollItem::Mode:
            Ask(*round, item, commands.GetMode(), TakeMode, [](RigState& seen) { seen.mode = 0; });
            break;
        case PollItem::Frequency:
            AskFrequency(*round, item, current, current);
            break;
        case PollItem::OtherFrequency:
            AskOtherFrequency(*round, item, current);
            break;
        }
    }
    // Written in this order: the current VFO's frequency first, as the operator watches it, and a read that
    // failed before last, as the radio may leave it unanswered and hold up everything behind it.
    std::stable_sort(round->reads.begin(), round->reads.end(), [this](const Read& a, const Read& b) {
        const auto rank = [this](const Read& read) {
            return read.item == PollItem::Frequency ? 0 : gaps_.Doubtful(read.name) ? 2 : 1;
        };
        return rank(a) < rank(b);
    });
    // A read that rests costs the radio nothing: the item's cost is what its other reads take.
    const int cacheMs = cache_.TimeoutMs().value_or(0);
    for (const Read& read : round->reads)
        if (measured && !read.failed && now - answeredMs_[ItemIndex(read.item)] >= cacheMs)
            round->tookMs[ItemIndex(read.item)] = 0.0;
    round_ = round;
    for (std::size_t i = 0; i < round->reads.size(); ++i)
        if (!round->reads[i].failed)
            Send(round, i);
    // Every read due rests.
    if (round->pending == 0) {
        Apply(*round, true);
        round_.reset();
        ArmTimer();
        return;
    }
    answerDeadline_.start();
}

RigctldCommands RigctldPoller::Commands() const {
    return RigctldCommands(link_.VfoArguments(), caps_.Naming());
}

void RigctldPoller::AskFrequency(Round& round, PollItem item, RigVfo vfo, RigVfo current) {
    const FrequencyQuery query = Commands().GetFrequency(vfo, current);
    Ask(
        round, item, query.line,
        [vfo, field = query.field](RigState& seen, const RigctldReply& reply) {
            const auto hz = ParseHz(reply.Value(field));
            if (hz)
                (vfo == RigVfo::A ? seen.freqA : seen.freqB) = *hz;
            return hz.has_value();
        },
        [vfo](RigState& seen) { (vfo == RigVfo::A ? seen.freqA : seen.freqB) = 0; },
        vfo == current ? "" : " of the other VFO");
    round.reads.back().frequencyOf = vfo;
}

void RigctldPoller::AskOtherFrequency(Round& round, PollItem item, RigVfo current) {
    const RigVfo other = OtherVfo(current);
    if (link_.VfoArguments() || caps_.ReadsUnselected(other)) {
        AskFrequency(round, item, other, current);
        return;
    }
    // Hamlib's split frequency read is no way round: it reads the VFO it takes for the transmitter, which
    // after the panel's own writes may be the one in use.
    round.unread = other;
    caps_.Ask(link_);
}

void RigctldPoller::Ask(Round& round, PollItem item, const std::string& line, Take take, NotKnown notKnown,
                        std::string_view relation) {
    // With VFO arguments the reads of both VFOs are one command: each line is a gap of its own.
    std::string name = GapName(line, relation);
    const bool rests = !gaps_.MayAsk(name, NowMs());
    round.reads.push_back({item, line, std::move(name), std::move(take), std::move(notKnown), {}, {}, rests});
}

void RigctldPoller::Send(const std::shared_ptr<Round>& round, std::size_t index) {
    Read& read = round->reads[index];
    read.sent = true;
    ++round->pending;
    // Once the radio has left a read unanswered, rigctld may be waiting for it on another connection, or
    // opening the radio again, when the next reads come in.
    link_.Send(
        read.line,
        [this, round, index](const RigctldReply& reply) {
            if (round->serial == roundSerial_)
                Answered(round, index, reply);
        },
        RigctldLink::Kind::Read, gaps_.Any() ? RigctldLink::RadioSilentMs : RigctldLink::RequestTimeoutMs);
}

void RigctldPoller::Answered(const std::shared_ptr<Round>& round, std::size_t index,
                             const RigctldReply& reply) {
    Read& read = round->reads[index];
    read.replied = true;
    const bool hadGaps = gaps_.Any();
    const std::string described = gaps_.Describe().value_or("");
    const std::int64_t now = NowMs();
    // The radio is gone when the current VFO's frequency goes unanswered, or two reads in a row do (Hamlib
    // 4.7 may answer the frequency from its cache).
    const std::optional<std::string> lastUnanswered = std::exchange(lastUnanswered_, std::nullopt);
    if (reply.TimedOut() && (read.item == PollItem::Frequency || lastUnanswered)) {
        radioSilent_ = true;
        gaps_.ForgetUnanswered();
        const std::string reason = "the radio did not answer \"" +
                                   (lastUnanswered ? *lastUnanswered + "\" nor \"" : "") + read.line +
                                   "\" (RPRT -5)";
        // Asked again from the start, behind what rigctld still has of this round; last, as the handler may
        // end the poll.
        Stop();
        Start();
        onSilence_(reason);
        return;
    }
    if (reply.TimedOut())
        lastUnanswered_ = read.line;
    answeredMs_[ItemIndex(read.item)] = now;
    std::optional<double>& took = round->tookMs[ItemIndex(read.item)];
    if (RigState probe; reply.Ok() && read.take(probe, reply)) {
        read.answer = reply;
        gaps_.Answered(read.name);
        if (took)
            *took += reply.tookMs;
    } else {
        read.failed = true;
        took.reset();
        if (reply.TimedOut())
            gaps_.Unanswered(read.name, "the radio does not answer \"" + read.line + "\" (RPRT -5)", now);
        else if (reply.CannotBeDone())
            gaps_.Unavailable(read.name, now);
        else if (!reply.Ok())
            gaps_.Refused(read.name,
                          "rigctld refuses \"" + read.line + "\" (RPRT " + std::to_string(reply.code) + ")",
                          now);
        else
            gaps_.Refused(read.name, "rigctld's answer to \"" + read.line + "\" is not understood", now);
    }
    // The reads still to come may wait behind the radio's silence at rigctld.
    if (!hadGaps && gaps_.Any())
        link_.Lengthen(RigctldLink::RadioSilentMs);
    const bool last = --round->pending == 0;
    if (last && !round->stale)
        for (int i = 0; i < PollItemCount; ++i)
            if (const std::optional<double>& ms = round->tookMs[ItemIndex(static_cast<PollItem>(i))])
                schedule_.Took(static_cast<PollItem>(i), *ms);
    if (!round->applied && last) {
        Apply(*round, !round->stale);
    } else if (!round->applied) {
        answerDeadline_.start();
    } else if (last && !round->stale && std::exchange(mustAnswerWhole_, false)) {
        // Shown before it was whole: now the radio has answered.
        onRound_(0, true, true);
    }
    if (last) {
        round_.reset();
        ArmTimer();
    }
    if (hadGaps != gaps_.Any() || described != gaps_.Describe().value_or(""))
        onGaps_();
}

void RigctldPoller::Apply(Round& round, bool whole) {
    round.applied = true;
    answerDeadline_.stop();
    RigState seen = round.seen;
    // The VFO first: which VFO is current decides what the frequency reads mean.
    std::vector<const Read*> reads;
    for (const Read& read : round.reads)
        reads.push_back(&read);
    std::stable_sort(reads.begin(), reads.end(), [](const Read* a, const Read* b) {
        return (a->item == PollItem::VfoAndSplit) > (b->item == PollItem::VfoAndSplit);
    });
    for (const Read* read : reads) {
        // A round that saw the current VFO change reads the frequencies again, in full, in the next round.
        if (read->frequencyOf && round.currentChanged)
            continue;
        if (read->answer) {
            read->take(seen, *read->answer);
            // What the radio says outdates what the panel set.
            if (read->frequencyOf)
                written_[Index(*read->frequencyOf)].reset();
        } else if (read->failed) {
            read->notKnown(seen);
        }
        if (read->item == PollItem::VfoAndSplit)
            round.currentChanged = seen.rx != round.seen.rx;
    }
    if (round.unread && !round.currentChanged) {
        if (const std::optional<std::int32_t> hz =
                std::exchange(written_[Index(*round.unread)], std::nullopt))
            (*round.unread == RigVfo::A ? seen.freqA : seen.freqB) = *hz;
    }
    const std::int64_t now = NowMs();
    const bool first = !polled_;
    const std::int32_t changed = ChangedParams(first ? std::nullopt : std::optional(state_), seen);
    const bool current = (changed & (seen.rx == RigVfo::A ? LinkParamFreqA : LinkParamFreqB)) != 0;
    const bool newPairOrSplit = !first && (changed & ~(LinkParamFreqA | LinkParamFreqB | LinkParamMode)) != 0;
    state_ = seen;
    polled_ = true;
    schedule_.SplitIs(state_.split);
    const bool wroteMeanwhile = round.writes != writes_;
    if (current && !first)
        schedule_.FrequencyChanged(now);
    // A new VFO or split changes what every read means: read everything again at once.
    if (round.currentChanged || newPairOrSplit)
        schedule_.ReadAllNow(now);
    if (whole)
        mustAnswerWhole_ = false;
    onRound_(changed, wroteMeanwhile, !mustAnswerWhole_);
}

} // namespace tarvex
