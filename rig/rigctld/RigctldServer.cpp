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

// What one poll saw.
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
        connect(&poll_, &QTimer::timeout, this, [this] { StartPoll(); });
        connect(&retry_, &QTimer::timeout, this, [this] { OpenLink(); });
        connect(&link_, &RigctldLink::Opened, this, [this] { StartPoll(); });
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
        return "rigctld at " + settings_.Host + ":" + std::to_string(settings_.Port) + ": " +
               LinkDownReason();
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
        const std::optional<RigMode> mode = DecodeMode(code);
        if (!mode)
            throw RigError("Mode code " + std::to_string(code) + " stands for no mode this server can set");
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

    std::string LinkDownReason() const {
        const std::string daemon = DescribeDaemon ? DescribeDaemon() : std::string();
        return lastFailure_.toStdString() + (daemon.empty() ? "" : "; " + daemon);
    }

    void RequireLink() const {
        if (const auto problem = LinkProblem())
            throw RigError("The radio link is down (" + *problem + "); the command was not sent");
    }

    void OpenLink() { link_.Open(Host(), Port()); }

    void Write(std::string line) {
        ++writeSerial_;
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

    // One poll: the current VFO first, because what the rest costs depends on it.
    void StartPoll() {
        if (!link_.IsOpen() || polling_)
            return;
        polling_ = true;
        const unsigned serial = writeSerial_;
        auto seen = std::make_shared<RigState>();
        Poll(Commands().GetVfo(), [this, seen, serial](const RigctldReply& reply) {
            const auto vfo = ParseVfoName(reply.Value("VFO").value_or(""));
            if (!vfo)
                return false;
            seen->rx = *vfo;
            PollState(seen, serial);
            return true;
        });
    }

    void PollState(const std::shared_ptr<RigState>& seen, unsigned serial) {
        const RigctldCommands commands = Commands();
        Poll(commands.GetSplit(), [seen](const RigctldReply& reply) {
            const auto split = ParseInt(reply.Value("Split"));
            const auto tx = ParseVfoName(reply.Value("TX VFO").value_or(""));
            seen->split = split.value_or(0) != 0;
            seen->tx = tx.value_or(seen->rx);
            return split.has_value();
        });
        Poll(commands.GetMode(), [seen](const RigctldReply& reply) {
            const auto name = reply.Value("Mode");
            seen->mode = EncodeMode({name.value_or(""), ParseInt(reply.Value("Passband")).value_or(0)});
            return name.has_value();
        });
        const FrequencyQuery a = commands.GetFrequency(RigVfo::A, seen->rx);
        Poll(a.line, [seen, field = a.field](const RigctldReply& reply) {
            const auto hz = ParseHz(reply.Value(field));
            seen->freqA = hz.value_or(0);
            return hz.has_value();
        });
        const FrequencyQuery b = commands.GetFrequency(RigVfo::B, seen->rx);
        Poll(b.line, [this, seen, serial, field = b.field](const RigctldReply& reply) {
            const auto hz = ParseHz(reply.Value(field));
            seen->freqB = hz.value_or(0);
            if (hz)
                ApplyPoll(*seen, serial);
            return hz.has_value();
        });
    }

    // Queues one poll command; a failed or unreadable answer brings the link down.
    template <typename Take> void Poll(const std::string& line, Take take) {
        link_.Send(line, [this, line, take](const RigctldReply& reply) {
            if (!reply.Ok())
                FailLink(QStringLiteral("\"%1\" failed with RPRT %2")
                             .arg(QString::fromStdString(line))
                             .arg(reply.code));
            else if (!take(reply))
                FailLink(QStringLiteral("unreadable answer to \"%1\"").arg(QString::fromStdString(line)));
        });
    }

    void ApplyPoll(const RigState& seen, unsigned serial) {
        polling_ = false;
        if (serial == writeSerial_)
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
