#include "rig/rigctld/RigctldServer.h"

#include "rig/ParamCodes.h"
#include "rig/RigError.h"
#include "rig/rigctld/RigStateCodes.h"
#include "rig/rigctld/RigctldCommands.h"
#include "rig/rigctld/RigctldLink.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

namespace tarvex {

namespace {

constexpr int FirstRetryMs = 250;
constexpr int LongestRetryMs = 4000;
// A zero or negative interval from the settings would poll without pause.
constexpr int ShortestPollMs = 10;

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

// What a cheap poll round reads besides the current VFO's frequency, in turn.
enum class PollItem { VfoAndSplit, Mode, OtherFrequency };
constexpr int PollItemCount = 3;

// What the polls saw.
struct RigState {
    std::int32_t freqA = 0;
    std::int32_t freqB = 0;
    RigVfo rx = RigVfo::A;
    RigVfo tx = RigVfo::A;
    bool split = false;
    std::int32_t mode = 0;
};

} // namespace

// The rigctld server object: engine and rig 1 at once. It polls rigctld, keeps the last state seen, answers
// reads from it at once and raises the engine's events on every subscribed sink.
//
// Reads always return the last polled state: a write changes nothing until a later poll confirms it, so
// a read right after a write gives the value from before the write. Sequences like "select VFO B, then
// write FreqB + 100" therefore build on the confirmed FreqB. Writes are sent in call order; which VFO a
// write addresses follows the last VFO selected by a write until a poll started after it confirms the state.
class RigctldServer final : public QObject,
                            public IRigServerObject,
                            public IOmniRigX,
                            public IRigX,
                            public std::enable_shared_from_this<RigctldServer> {
public:
    explicit RigctldServer(RigLinkSettings settings) : settings_(std::move(settings)) {
        poll_.setInterval(std::max(settings_.PollMs, ShortestPollMs));
        retry_.setSingleShot(true);
        pollSoon_.setSingleShot(true);
        pollSoon_.setInterval(0);
        connect(&poll_, &QTimer::timeout, this, [this] { StartPoll(); });
        connect(&pollSoon_, &QTimer::timeout, this, [this] { StartPoll(); });
        connect(&retry_, &QTimer::timeout, this, [this] { OpenLink(); });
        connect(&link_, &RigctldLink::Opened, this, [this] {
            LimitCache();
            StartPoll();
        });
        connect(&link_, &RigctldLink::Lost, this, [this](const QString& reason) { OnLinkLost(reason); });
    }

    ~RigctldServer() override {
        // No event may be raised from a server being destroyed.
        link_.disconnect(this);
    }
    RigctldServer(const RigctldServer&) = delete;
    RigctldServer& operator=(const RigctldServer&) = delete;

    // The blocking first connect; true when rigctld answered.
    bool Start() {
        if (!link_.OpenAndWait(Host(), Port(), RigctldLink::ConnectTimeoutMs))
            return false;
        poll_.start();
        LimitCache();
        StartPoll();
        return true;
    }

    void Reconnect(const RigLinkSettings& settings) {
        settings_ = settings;
        poll_.setInterval(std::max(settings_.PollMs, ShortestPollMs));
        link_.Close();
        OnLinkLost(QStringLiteral("reconnecting to new settings"));
        retry_.stop();
        retryMs_ = FirstRetryMs;
        OpenLink();
    }

    std::function<void()> OnDialogRequested;
    std::function<std::string()> DescribeDaemon;

    std::optional<std::string> LinkProblem() const {
        if (linkUp_)
            return std::nullopt;
        return DownDescription();
    }

    // IRigServerObject
    std::optional<std::uint32_t> Advise(std::shared_ptr<IRigEventSink> sink) override {
        const std::uint32_t cookie = nextCookie_++;
        sinks_[cookie] = std::move(sink);
        return cookie;
    }
    void Unadvise(std::uint32_t cookie) override { sinks_.erase(cookie); }
    std::shared_ptr<IOmniRigX> QueryEngine() override {
        return std::shared_ptr<IOmniRigX>(shared_from_this(), static_cast<IOmniRigX*>(this));
    }

    // IOmniRigX
    std::shared_ptr<IRigX> Rig1() override {
        return std::shared_ptr<IRigX>(shared_from_this(), static_cast<IRigX*>(this));
    }
    void SetDialogVisible(bool visible) override {
        if (visible && OnDialogRequested)
            OnDialogRequested();
    }

    // IRigX
    std::int32_t FreqA() override { return state_.freqA; }
    std::int32_t FreqB() override { return state_.freqB; }
    std::int32_t Vfo() override { return polled_ ? VfoPairCode(state_.rx, state_.split, state_.tx) : 0; }
    std::int32_t Split() override { return polled_ ? (state_.split ? PM_SPLITON : PM_SPLITOFF) : 0; }
    std::int32_t Mode() override { return state_.mode; }
    // rigctld's split names its transmit VFO.
    bool SplitSenseMayFlip() override { return false; }

    void SetFreqA(std::int32_t hz) override { SetFrequency(RigVfo::A, hz); }
    void SetFreqB(std::int32_t hz) override { SetFrequency(RigVfo::B, hz); }

    void SetVfo(std::int32_t code) override {
        RequireLink();
        switch (code) {
        case PM_VFOA:
        case PM_VFOB:
            SelectVfo(code == PM_VFOA ? RigVfo::A : RigVfo::B);
            return;
        case PM_VFOAA:
        case PM_VFOAB:
        case PM_VFOBA:
        case PM_VFOBB: {
            const RigVfo rx = (code == PM_VFOAA || code == PM_VFOAB) ? RigVfo::A : RigVfo::B;
            const RigVfo tx = (code == PM_VFOAA || code == PM_VFOBA) ? RigVfo::A : RigVfo::B;
            SelectVfo(rx);
            Write(Commands().SetSplit(rx != tx, rx, tx));
            return;
        }
        default:
            throw RigError("Vfo code " + std::to_string(code) + " cannot be written");
        }
    }

    void SetSplit(std::int32_t code) override {
        RequireLink();
        if (code != PM_SPLITON && code != PM_SPLITOFF)
            throw RigError("Split code " + std::to_string(code) + " cannot be written");
        const RigVfo rx = VfoForWrites();
        const bool on = code == PM_SPLITON;
        Write(Commands().SetSplit(on, rx, on ? OtherVfo(rx) : rx));
    }

    void SetMode(std::int32_t code) override {
        RequireLink();
        // A mode missing from the table reads as a code that names none. It is not written: the VFO keeps its
        // own mode, and a step that copies the mode to the other VFO goes on to the end.
        if (const std::optional<RigMode> mode = DecodeMode(code))
            Write(Commands().SetMode(*mode, VfoForWrites()));
    }

    void SendCustomCommand(const RigVariant& command, std::int32_t replyLength,
                           const RigVariant& replyEnd) override {
        const std::string bytes = BytesOf(command, "command");
        const std::string line = RigctldCommands::SendRaw(bytes, replyLength, BytesOf(replyEnd, "reply end"));
        RequireLink();
        ++writeSerial_;
        link_.Send(line, [this, bytes](const RigctldReply& reply) {
            // A radio that did not answer in time gives an empty reply, which the receiver treats as any
            // other answer without the command in it.
            Raise(DISPID_CustomReply, {1, RigVariant::ByteArray(bytes),
                                       RigVariant::ByteArray(reply.Value("Reply").value_or(""))});
        });
    }

private:
    QString Host() const { return QString::fromStdString(settings_.Host); }
    quint16 Port() const { return static_cast<quint16>(settings_.Port); }
    RigctldCommands Commands() const { return RigctldCommands(link_.VfoArguments()); }
    RigVfo VfoForWrites() const { return writeVfo_.value_or(state_.rx); }

    static std::string BytesOf(const RigVariant& value, const char* what) {
        const VariantArray* array = value.Array();
        if (value.IsEmpty())
            return {};
        if (!array || array->bounds.size() != 1 || array->elementSize != 1)
            throw RigError(std::string("The raw ") + what + " is not a one-dimensional byte array");
        return std::string(array->data.begin(), array->data.end());
    }

    std::string DownDescription() const {
        const std::string daemon = DescribeDaemon ? DescribeDaemon() : std::string();
        return "rigctld at " + settings_.Host + ":" + std::to_string(settings_.Port) + ": " +
               lastFailure_.toStdString() + (daemon.empty() ? "" : "; " + daemon);
    }

    // An open link takes commands before its first poll has finished: they queue behind it.
    void RequireLink() const {
        if (!link_.IsOpen())
            throw RigError("The radio link is down (" + DownDescription() + "); the command was not sent");
    }

    void OpenLink() { link_.Open(Host(), Port()); }

    // rigctld answers a read from its cache while the last answer is younger than the cache timeout (500 ms
    // by default), so a poll round faster than that would show stale values. A longer timeout is lowered to
    // half the poll interval; a shorter one, or none, stays. The timeout is the daemon's, for all clients.
    void LimitCache() {
        const int limitMs = std::max(settings_.PollMs, ShortestPollMs) / 2;
        link_.Send(RigctldCommands::GetCache(), [this, limitMs](const RigctldReply& reply) {
            const auto timeoutMs = ParseInt(reply.Value("Timeout (msecs)"));
            if (reply.Ok() && timeoutMs && *timeoutMs > limitMs)
                link_.Send(RigctldCommands::SetCache(limitMs), [](const RigctldReply&) {});
        });
    }

    void Write(std::string line) {
        ++writeSerial_;
        // Once the writes of this turn of the event loop are queued, a full round reads their effect.
        fullReadDue_ = true;
        pollSoon_.start();
        link_.Send(std::move(line), [this](const RigctldReply& reply) {
            // A refused write shows as the unchanged value at the next poll; a radio that stopped
            // answering brings the link down.
            if (reply.code == TimeoutCode)
                FailLink(QStringLiteral("the radio did not answer a write"));
        });
    }

    void SelectVfo(RigVfo vfo) {
        Write(Commands().SetVfo(vfo));
        writeVfo_ = vfo;
    }

    void SetFrequency(RigVfo target, std::int32_t hz) {
        RequireLink();
        for (std::string& line : Commands().SetFrequency(target, VfoForWrites(), hz))
            Write(std::move(line));
    }

    // What one poll round has seen so far, starting from the last state.
    struct PollRound {
        RigState seen;
        unsigned writeSerial = 0;
        bool full = false;
        int pending = 0;
    };
    using Round = std::shared_ptr<PollRound>;

    // One poll round. A cheap round reads one item in turn (VFO and split, mode, the other VFO's
    // frequency) and the current VFO's frequency, which keeps the CAT load low. A full round reads
    // everything; it follows each write and each cheap round that saw a change.
    void StartPoll() {
        if (!link_.IsOpen() || polling_)
            return;
        polling_ = true;
        const bool full = std::exchange(fullReadDue_, false) || !polled_;
        auto round = std::make_shared<PollRound>(PollRound{state_, writeSerial_, full, 0});
        if (full) {
            // The current VFO first: the frequency queries depend on it.
            Poll(round, Commands().GetVfo(), [this, round](RigState& seen, const RigctldReply& reply) {
                if (!TakeVfo(seen, reply))
                    return false;
                ReadSplit(round);
                ReadMode(round);
                ReadFrequency(round, RigVfo::A, seen.rx);
                ReadFrequency(round, RigVfo::B, seen.rx);
                return true;
            });
            return;
        }
        // The item first: which VFO is current decides what the frequency read means.
        switch (nextItem_) {
        case PollItem::VfoAndSplit:
            Poll(round, Commands().GetVfo(), TakeVfo);
            ReadSplit(round);
            break;
        case PollItem::Mode:
            ReadMode(round);
            break;
        case PollItem::OtherFrequency:
            ReadFrequency(round, OtherVfo(state_.rx), state_.rx);
            break;
        }
        nextItem_ = static_cast<PollItem>((static_cast<int>(nextItem_) + 1) % PollItemCount);
        ReadFrequency(round, state_.rx, state_.rx);
    }

    static bool TakeVfo(RigState& seen, const RigctldReply& reply) {
        const auto vfo = ParseVfoName(reply.Value("VFO").value_or(""));
        if (vfo)
            seen.rx = *vfo;
        return vfo.has_value();
    }

    void ReadSplit(const Round& round) {
        Poll(round, Commands().GetSplit(), [](RigState& seen, const RigctldReply& reply) {
            const auto split = ParseInt(reply.Value("Split"));
            const auto tx = ParseVfoName(reply.Value("TX VFO").value_or(""));
            seen.split = split.value_or(0) != 0;
            seen.tx = tx.value_or(seen.rx);
            return split.has_value();
        });
    }

    void ReadMode(const Round& round) {
        Poll(round, Commands().GetMode(), [](RigState& seen, const RigctldReply& reply) {
            const auto name = reply.Value("Mode");
            seen.mode = EncodeMode({name.value_or(""), ParseInt(reply.Value("Passband")).value_or(0)});
            return name.has_value();
        });
    }

    // The frequency of vfo while current is rigctld's current VFO.
    void ReadFrequency(const Round& round, RigVfo vfo, RigVfo current) {
        const FrequencyQuery query = Commands().GetFrequency(vfo, current);
        Poll(round, query.line,
             [vfo, current, field = query.field](RigState& seen, const RigctldReply& reply) {
                 const auto hz = ParseHz(reply.Value(field));
                 // When this round saw the current VFO change, the full round that follows reads it again.
                 if (seen.rx == current)
                     (vfo == RigVfo::A ? seen.freqA : seen.freqB) = hz.value_or(0);
                 return hz.has_value();
             });
    }

    // Queues one read of a round; a failed or unreadable answer brings the link down, and the round's last
    // answer applies what the round saw.
    template <typename Take> void Poll(const Round& round, const std::string& line, Take take) {
        ++round->pending;
        link_.Send(line, [this, round, line, take](const RigctldReply& reply) {
            if (!reply.Ok())
                FailLink(QStringLiteral("\"%1\" failed with RPRT %2")
                             .arg(QString::fromStdString(line))
                             .arg(reply.code));
            else if (!take(round->seen, reply))
                FailLink(QStringLiteral("unreadable answer to \"%1\"").arg(QString::fromStdString(line)));
            else if (--round->pending == 0)
                ApplyPoll(*round);
        });
    }

    void ApplyPoll(const PollRound& round) {
        const RigState& seen = round.seen;
        polling_ = false;
        const bool wroteMeanwhile = round.writeSerial != writeSerial_;
        if (!wroteMeanwhile)
            writeVfo_.reset();
        std::int32_t changed = 0;
        if (seen.freqA != state_.freqA)
            changed |= RigctldParamFreqA;
        if (seen.freqB != state_.freqB)
            changed |= RigctldParamFreqB;
        if (seen.mode != state_.mode)
            changed |= RigctldParamMode;
        const std::int32_t oldPair = Vfo();
        const std::int32_t oldSplit = Split();
        state_ = seen;
        polled_ = true;
        if (Vfo() != oldPair)
            changed |= Vfo();
        if (Split() != oldSplit)
            changed |= Split();

        // A cheap round that saw a change, or a write during the round: read everything at once.
        if ((changed != 0 && !round.full) || wroteMeanwhile) {
            fullReadDue_ = true;
            pollSoon_.start();
        }

        retryMs_ = FirstRetryMs;
        const bool cameUp = !linkUp_;
        linkUp_ = true;
        if (changed != 0)
            Raise(DISPID_ParamsChange, {1, changed});
        if (cameUp)
            Raise(DISPID_StatusChange, {1});
    }

    void FailLink(const QString& reason) {
        link_.Close();
        OnLinkLost(reason);
    }

    void OnLinkLost(const QString& reason) {
        polling_ = false;
        fullReadDue_ = true;
        pollSoon_.stop();
        writeVfo_.reset();
        lastFailure_ = reason;
        if (!retry_.isActive()) {
            retry_.start(retryMs_);
            retryMs_ = std::min(retryMs_ * 2, LongestRetryMs);
        }
        if (std::exchange(linkUp_, false))
            Raise(DISPID_StatusChange, {1});
    }

    // Raises an event on every sink; arguments in declaration order. What a handler raises ends there.
    void Raise(std::int32_t dispId, std::vector<RigVariant> arguments) {
        std::reverse(arguments.begin(), arguments.end());
        const DispatchArguments dispatch{std::move(arguments), {}};
        const auto keepAlive = shared_from_this(); // a handler may drop the last other reference
        const auto sinks = sinks_;                 // a handler may unsubscribe
        for (const auto& [cookie, sink] : sinks) {
            try {
                sink->Invoke(dispId, dispatch);
            } catch (...) {
                // Handler errors are not shown and never reach the socket callback that raised the event.
            }
        }
    }

    static constexpr int TimeoutCode = -5;

    RigLinkSettings settings_;
    RigctldLink link_;
    QTimer poll_;
    QTimer retry_;
    std::map<std::uint32_t, std::shared_ptr<IRigEventSink>> sinks_;
    std::uint32_t nextCookie_ = 1;
    RigState state_;
    bool polled_ = false;
    bool polling_ = false;
    bool fullReadDue_ = true;
    PollItem nextItem_ = PollItem::VfoAndSplit;
    QTimer pollSoon_;
    bool linkUp_ = false;
    QString lastFailure_ = QStringLiteral("not connected yet");
    int retryMs_ = FirstRetryMs;
    unsigned writeSerial_ = 0;
    std::optional<RigVfo> writeVfo_;
};

RigctldServerProvider::RigctldServerProvider(RigLinkSettings settings) : settings_(std::move(settings)) {}

RigctldServerProvider::~RigctldServerProvider() {
    // The server may outlive the provider in the hands of TOmniRigX; it must not call back into it.
    if (server_)
        server_->OnDialogRequested = nullptr;
}

std::shared_ptr<IRigServerObject> RigctldServerProvider::GetActiveObject() {
    return server_;
}

std::shared_ptr<IRigServerObject> RigctldServerProvider::CreateInstance() {
    if (server_)
        return server_;
    auto server = std::make_shared<RigctldServer>(settings_);
    if (!server->Start())
        throw RigError(NotReachableMessage(settings_));
    server->OnDialogRequested = [this] {
        if (OnDialogRequested)
            OnDialogRequested();
    };
    server->DescribeDaemon = DescribeDaemon;
    server_ = server;
    return server_;
}

std::string RigctldServerProvider::NotReachableMessage(const RigLinkSettings& settings) {
    return "rigctld is not reachable at " + settings.Host + ":" + std::to_string(settings.Port);
}

std::optional<std::string> RigctldServerProvider::LinkProblem() const {
    if (!server_)
        return NotReachableMessage(settings_);
    return server_->LinkProblem();
}

void RigctldServerProvider::Reconnect(const RigLinkSettings& settings) {
    settings_ = settings;
    if (server_)
        server_->Reconnect(settings_);
}

} // namespace tarvex
