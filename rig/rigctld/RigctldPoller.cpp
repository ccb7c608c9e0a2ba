#include "rig/rigctld/RigctldPoller.h"

#include "rig/rigctld/RigctldCaps.h"
#include "rig/rigctld/RigctldCommands.h"
#include "rig/rigctld/RigctldLink.h"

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

constexpr std::string_view GetVfoName = "get_vfo";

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

// What one round has seen so far, starting from the last state.
struct RigctldPoller::Round {
    RigState seen;
    unsigned serial = 0;
    unsigned writes = 0;
    int pending = 0;
    bool currentChanged = false;  // the frequency reads were made for another current VFO
    std::optional<RigVfo> unread; // the VFO not in use, which this round could not read
};

RigctldPoller::RigctldPoller(RigctldLink& link, RigctldCaps& caps, int pollMs, RoundHandler onRound,
                             FailureHandler onFailure, RefusalHandler onRefusal)
    : link_(link), caps_(caps), schedule_(pollMs), onRound_(std::move(onRound)),
      onFailure_(std::move(onFailure)), onRefusal_(std::move(onRefusal)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { StartRound(); });
}

void RigctldPoller::Start() {
    running_ = true;
    inFlight_ = false;
    // Another daemon may drive another radio.
    cannotTell_.clear();
    written_ = {};
    schedule_.ReadAllNow(NowMs());
    StartRound();
}

void RigctldPoller::Stop() {
    running_ = false;
    inFlight_ = false;
    ++roundSerial_;
    timer_.stop();
}

void RigctldPoller::WriteSent(bool readAll) {
    ++writes_;
    if (!readAll)
        return;
    schedule_.ReadAllNow(NowMs());
    if (running_ && !inFlight_)
        timer_.start(0);
}

void RigctldPoller::ArmTimer() {
    if (running_ && !inFlight_)
        timer_.start(static_cast<int>(std::max<std::int64_t>(0, schedule_.NextDueMs() - NowMs())));
}

void RigctldPoller::StartRound() {
    if (!running_ || inFlight_ || !link_.IsOpen())
        return;
    const std::int64_t now = NowMs();
    std::vector<PollItem> due = schedule_.TakeDue(now);
    if (!polled_) {
        // The first round reads everything whatever is due.
        schedule_.ReadAllNow(now);
        due = schedule_.TakeDue(now);
    }
    if (due.empty()) {
        ArmTimer();
        return;
    }
    inFlight_ = true;
    auto round = std::make_shared<Round>(Round{state_, ++roundSerial_, writes_, 0, false, std::nullopt});
    if (cannotTell_.contains(GetVfoName))
        round->seen.rx = selected_;
    const RigVfo current = round->seen.rx;
    const RigctldCommands commands(link_.VfoArguments());
    // The VFO first: which VFO is current decides what the frequency reads mean.
    std::sort(due.begin(), due.end(), [](PollItem a, PollItem b) {
        return (a == PollItem::VfoAndSplit) > (b == PollItem::VfoAndSplit);
    });
    for (const PollItem item : due) {
        switch (item) {
        case PollItem::VfoAndSplit:
            Read(round, item, commands.GetVfo(), [round](RigState& seen, const RigctldReply& reply) {
                const RigVfo before = seen.rx;
                if (!TakeVfo(seen, reply))
                    return false;
                round->currentChanged = seen.rx != before;
                return true;
            });
            Read(round, item, commands.GetSplit(), TakeSplit);
            break;
        case PollItem::Mode:
            Read(round, item, commands.GetMode(), TakeMode);
            break;
        case PollItem::Frequency:
            ReadFrequency(round, item, current, current);
            break;
        case PollItem::OtherFrequency:
            ReadOtherFrequency(round, item, current);
            break;
        }
    }
    // Every read due is one the radio cannot do.
    if (round->pending == 0)
        Finish(*round);
}

void RigctldPoller::ReadFrequency(const std::shared_ptr<Round>& round, PollItem item, RigVfo vfo,
                                  RigVfo current) {
    const FrequencyQuery query = RigctldCommands(link_.VfoArguments()).GetFrequency(vfo, current);
    Read(round, item, query.line,
         [this, round, vfo, field = query.field](RigState& seen, const RigctldReply& reply) {
             const auto hz = ParseHz(reply.Value(field));
             // A round that saw the current VFO change reads again, in full, in the next round.
             if (!round->currentChanged) {
                 (vfo == RigVfo::A ? seen.freqA : seen.freqB) = hz.value_or(0);
                 // What the radio says outdates what the panel set.
                 written_[Index(vfo)].reset();
             }
             return hz.has_value();
         });
}

void RigctldPoller::ReadOtherFrequency(const std::shared_ptr<Round>& round, PollItem item, RigVfo current) {
    const RigVfo other = OtherVfo(current);
    if (link_.VfoArguments() || caps_.ReadsUnselected(other)) {
        ReadFrequency(round, item, other, current);
        return;
    }
    // Hamlib's split frequency read is no way round: it reads the VFO it takes for the transmitter, which
    // after the panel's own writes may be the one in use.
    round->unread = other;
    caps_.Ask(link_);
}

void RigctldPoller::Read(const std::shared_ptr<Round>& round, PollItem item, const std::string& line,
                         Take take) {
    std::string name = RigctldCommands::FramingOf(line).echo;
    if (cannotTell_.contains(name))
        return;
    ++round->pending;
    link_.Send(line, [this, round, item, line, name = std::move(name), take](const RigctldReply& reply) {
        if (round->serial != roundSerial_)
            return;
        if (reply.TimedOut()) {
            onFailure_("the radio did not answer \"" + line + "\" (RPRT -5)");
            return;
        }
        if (reply.CannotBeDone()) {
            cannotTell_.insert(name);
            schedule_.Answered(item);
            onRefusal_(line, {});
        } else if (!reply.Ok()) {
            // The connection works; rigctld or the radio refuses this read. Asking again at once, or
            // reconnecting, would only repeat it: the schedule waits longer each time.
            schedule_.Refused(item, NowMs());
            onRefusal_(line, "rigctld refuses \"" + line + "\" (RPRT " + std::to_string(reply.code) + ")");
        } else if (!take(round->seen, reply)) {
            onFailure_("unreadable answer to \"" + line + "\"");
            return;
        } else {
            schedule_.Answered(item);
            onRefusal_(line, {});
        }
        if (--round->pending == 0)
            Finish(*round);
    });
}

void RigctldPoller::Finish(const Round& round) {
    inFlight_ = false;
    RigState seen = round.seen;
    if (round.unread && !round.currentChanged) {
        if (const std::optional<std::int32_t> hz =
                std::exchange(written_[Index(*round.unread)], std::nullopt))
            (*round.unread == RigVfo::A ? seen.freqA : seen.freqB) = *hz;
    }
    const std::int64_t now = NowMs();
    const bool first = !polled_;
    const std::int32_t changed = ChangedParams(first ? std::nullopt : std::optional(state_), seen);
    const bool current = (changed & (seen.rx == RigVfo::A ? RigctldParamFreqA : RigctldParamFreqB)) != 0;
    const bool newPairOrSplit =
        !first && (changed & ~(RigctldParamFreqA | RigctldParamFreqB | RigctldParamMode)) != 0;
    state_ = seen;
    polled_ = true;
    schedule_.SplitIs(state_.split);
    const bool wroteMeanwhile = round.writes != writes_;
    if (current && !first)
        schedule_.FrequencyChanged(now);
    // A new VFO or split changes what every read means: read everything again at once.
    if (round.currentChanged || newPairOrSplit)
        schedule_.ReadAllNow(now);
    ArmTimer();
    onRound_(changed, wroteMeanwhile);
}

} // namespace tarvex
