#include "rig/rigctld/RigctldServer.h"

#include "rig/LinkState.h"
#include "rig/ParamCodes.h"
#include "rig/RigError.h"
#include "rig/RigState.h"
#include "rig/rigctld/RigctldCacheLimit.h"
#include "rig/rigctld/RigctldCaps.h"
#include "rig/rigctld/RigctldCommands.h"
#include "rig/rigctld/RigctldLink.h"
#include "rig/rigctld/RigctldNames.h"
#include "rig/rigctld/RigctldPoller.h"
#include "rig/rigctld/RigctldPower.h"

#include <QTimer>
#include <functional>
#include <optional>
#include <utility>

namespace tarvex {

// The rigctld server object: engine and rig 1 at once. It polls rigctld, keeps the last state seen, answers
// reads from it at once and raises the engine's events on every subscribed sink.
//
// Reads always return the last polled state: a write changes nothing until a later poll confirms it, so
// a read right after a write gives the value from before the write. Sequences like "select VFO B, then
// write FreqB + 100" therefore build on the confirmed FreqB. Writes are sent in call order; which VFO a
// write addresses follows the last VFO selected by a write until a poll started after it confirms the state.
class RigctldServer final : public QObject, public LinkServer {
public:
    explicit RigctldServer(RigLinkSettings settings)
        : settings_(std::move(settings)), poller_(MakePoller()), power_(caps_) {
        retry_.setSingleShot(true);
        connect(&retry_, &QTimer::timeout, this, [this] { OpenLink(); });
        cacheHeld_.setSingleShot(true);
        cacheHeld_.setInterval(RigctldCacheLimit::HoldMs);
        cacheHeld_.setTimerType(Qt::PreciseTimer); // a coarse one may end up to 5 % early
        connect(&cacheHeld_, &QTimer::timeout, this, [this] { cacheLimit_.Release(link_); });
        selectionDue_.setSingleShot(true);
        selectionDue_.setInterval(0);
        connect(&selectionDue_, &QTimer::timeout, this, [this] { SendSelection(); });
        connect(&link_, &RigctldLink::Opened, this, [this] { OnLinkOpened(); });
        connect(&link_, &RigctldLink::Overdue, this, [this](const QString& reason) {
            poller_->RadioSilent();
            ShowRadioSilent(reason.toStdString());
        });
        connect(&link_, &RigctldLink::Lost, this,
                [this](const QString& reason) { OnLinkLost(reason.toStdString()); });
    }

    ~RigctldServer() override {
        // No event may be raised from a server being destroyed. What the program changed in the daemon
        // goes back first; the last word is bounded, as the daemon may be gone.
        link_.disconnect(this);
        poller_->Stop();
        if (cacheLimit_.Restore(link_, {}))
            link_.Drain(LastWordMs);
    }
    RigctldServer(const RigctldServer&) = delete;
    RigctldServer& operator=(const RigctldServer&) = delete;

    // The blocking first connect; true when rigctld answered.
    bool Start() {
        if (!link_.OpenAndWait(Host(), Port(), RigctldLink::ConnectTimeoutMs))
            return false;
        OnLinkOpened();
        return true;
    }

    // Connects once the daemon the program starts itself listens (DaemonListening); until then the link
    // problem is starting.
    void StartWhenListening(const std::string& starting) {
        awaitingDaemon_ = true;
        linkState_.WaitingFor(starting);
    }

    void DaemonListening() {
        awaitingDaemon_ = false;
        // During a switch the new daemon may listen before the old one has let the link go; the switch's
        // end opens the link then.
        if (link_.IsOpen() || Switching())
            return;
        retry_.stop();
        OpenLink();
    }

    // New settings: the old daemon gets its cache back, then the link moves. With starting set, the new
    // daemon is one the program has just started, and the link waits for DaemonListening.
    void Reconnect(const RigLinkSettings& settings, const std::optional<std::string>& starting) {
        settings_ = settings;
        // Replies to the old rounds may still come in while the cache goes back: the poller stays.
        poller_->Stop();
        poller_->SetPollMs(settings_.PollMs);
        poller_->ForgetGaps();
        retry_.stop();
        awaitingDaemon_ = starting.has_value();
        endSwitch_ = [this, starting] {
            link_.Close();
            OnLinkLost(starting.value_or("reconnecting to new settings"));
            retry_.stop();
            if (!awaitingDaemon_)
                OpenLink();
        };
        if (!cacheLimit_.Restore(link_, [this] { EndSwitch(); }))
            return;
        // The daemon gets a few seconds for it; then the link moves anyway. A daemon that ends first (the
        // program's own, stopped for the new one) ends the switch at once (OnLinkLost).
        QTimer::singleShot(RigctldLink::RequestTimeoutMs, this, [this] { EndSwitch(); });
    }

    std::function<std::string()> DescribeDaemon;

    std::optional<std::string> RadioGaps() const override { return poller_->Gaps(); }

    std::optional<std::string> LinkProblem() const override {
        if (!linkState_.Problem())
            return std::nullopt;
        return Described(*linkState_.Problem());
    }

    // IRigX
    std::int32_t FreqA() override { return State().freqA; }
    std::int32_t FreqB() override { return State().freqB; }
    std::int32_t Vfo() override {
        return poller_->Polled() ? VfoPairCode(State().rx, State().split, State().tx) : 0;
    }
    std::int32_t Split() override {
        return poller_->Polled() ? (State().split ? PM_SPLITON : PM_SPLITOFF) : 0;
    }
    std::int32_t Mode() override { return State().mode; }
    // rigctld's split names its transmit VFO.
    bool SplitSenseMayFlip() override { return false; }

    void SetFreqA(std::int32_t hz) override { SetFrequency(RigVfo::A, hz); }
    void SetFreqB(std::int32_t hz) override { SetFrequency(RigVfo::B, hz); }

    void SetVfo(std::int32_t code) override {
        RequireLink();
        if (code == PM_VFOA || code == PM_VFOB) {
            SelectVfo(code == PM_VFOA ? RigVfo::A : RigVfo::B);
            return;
        }
        const std::optional<VfoPair> pair = DecodeVfoPair(code);
        if (!pair)
            throw RigError("Vfo code " + std::to_string(code) + " cannot be written");
        SelectVfo(pair->rx);
        Write(Commands().SetSplit(pair->rx != pair->tx, pair->rx, pair->tx));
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
        SendSelection();
        poller_->WriteSent(false);
        link_.Send(
            line,
            [this, bytes](const RigctldReply& reply) {
                // A radio that did not answer in time gives an empty reply, which the receiver treats as any
                // other answer without the command in it.
                Raise(DISPID_CustomReply, {1, RigVariant::ByteArray(bytes),
                                           RigVariant::ByteArray(reply.Value("Reply").value_or(""))});
            },
            RigctldLink::Kind::Write);
    }

    void ReadPower() override {
        RequireLink();
        const auto at = Transmitting();
        if (const std::optional<std::string> unread = power_.Unread()) {
            RaisePowerReply(std::nullopt, *unread);
            return;
        }
        if (!at) {
            RaisePowerReply(std::nullopt, {});
            return;
        }
        power_.Read(
            link_, Commands(), *at, [this](std::optional<std::int32_t> watts) { RaisePowerReply(watts, {}); },
            [this](const std::string& reason) { FailLink(reason); });
    }

    void WritePower(std::int32_t watts) override {
        RequireLink();
        if (watts < 0 || watts > MaxWatts)
            throw RigError("A power of " + std::to_string(watts) + " W cannot be set");
        const auto at = Transmitting();
        if (!at)
            throw RigError("The power cannot be set before the radio's frequency and mode have been read");
        SendSelection();
        poller_->WriteSent(false);
        power_.Write(link_, Commands(), *at, watts, [this](const std::string& reason) { FailLink(reason); });
    }

private:
    QString Host() const { return QString::fromStdString(settings_.Host); }
    quint16 Port() const { return static_cast<quint16>(settings_.Port); }
    RigctldCommands Commands() const { return RigctldCommands(link_.VfoArguments(), caps_.Naming()); }
    RigVfo VfoForWrites() const { return writeVfo_.value_or(State().rx); }
    const RigState& State() const { return poller_->State(); }

    std::unique_ptr<RigctldPoller> MakePoller() {
        return std::make_unique<RigctldPoller>(
            link_, caps_, cacheLimit_, settings_.PollMs,
            [this](std::int32_t changed, bool wroteMeanwhile, bool radioAnswers) {
                OnRound(changed, wroteMeanwhile, radioAnswers);
            },
            [this](const std::string& reason) { ShowRadioSilent(reason); }, [this] { OnGapsChanged(); });
    }

    static std::string BytesOf(const RigVariant& value, const char* what) {
        const VariantArray* array = value.Array();
        if (value.IsEmpty())
            return {};
        if (!array || array->bounds.size() != 1 || array->elementSize != 1)
            throw RigError(std::string("The raw ") + what + " is not a one-dimensional byte array");
        return std::string(array->data.begin(), array->data.end());
    }

    std::string Described(const std::string& problem) const {
        const std::string daemon = DescribeDaemon ? DescribeDaemon() : std::string();
        return "rigctld at " + settings_.Host + ":" + std::to_string(settings_.Port) + ": " + problem +
               (daemon.empty() ? "" : "; " + daemon);
    }

    // Commands go out only while the link is up, as the panel shows it: a connection tried again after a
    // failure is not up until a round comes back, and a click meanwhile would reach a radio that does not
    // answer and be lost without a word.
    void RequireLink() const {
        if (!link_.IsOpen() || !linkState_.Up())
            throw RigError("The radio link is down (" +
                           Described(linkState_.Problem().value_or("not connected")) +
                           "); the command was not sent");
    }

    void OpenLink() { link_.Open(Host(), Port()); }

    // Where the radio transmits as last polled, for rigctld's power conversions.
    std::optional<RigctldPower::Transmitting> Transmitting() const {
        const RigState& state = State();
        const std::optional<RigMode> mode = DecodeMode(state.mode);
        if (!poller_->Polled() || !mode)
            return std::nullopt;
        const RigVfo vfo = state.split ? state.tx : state.rx;
        return RigctldPower::Transmitting{vfo == RigVfo::A ? state.freqA : state.freqB, *mode};
    }

    // From the event loop, also when the answer is known at once: the reader takes it as an answer that
    // comes later, as a raw command's does.
    void RaisePowerReply(std::optional<std::int32_t> watts, const std::string& unread) {
        std::vector<RigVariant> arguments(3);
        arguments[0] = 1;
        if (watts)
            arguments[1] = *watts;
        arguments[2] = RigVariant::ByteArray(unread);
        QTimer::singleShot(0, this,
                           [this, arguments = std::move(arguments)] { Raise(DISPID_PowerReply, arguments); });
    }

    // taken runs when rigctld has done the write.
    void Write(std::string line, std::function<void()> taken = {}) {
        // Once the writes of this turn of the event loop are queued, a full round reads their effect.
        poller_->WriteSent(true);
        // The cache is held from before a VFO or split write until HoldMs after rigctld has answered it.
        const std::string command = RigctldCommands::FramingOf(line).echo;
        const bool holdsCache = command == "set_vfo" || command == "set_split_vfo";
        if (holdsCache)
            HoldCache();
        link_.Send(
            std::move(line),
            [this, taken = std::move(taken), holdsCache](const RigctldReply& reply) {
                if (holdsCache)
                    HoldCache();
                // A refused write shows as the unchanged value at the next poll; a radio that stopped
                // answering shows the link down.
                if (reply.TimedOut()) {
                    poller_->RadioSilent();
                    ShowRadioSilent("the radio did not answer a write");
                } else if (reply.Ok() && taken)
                    taken();
            },
            RigctldLink::Kind::Write);
    }

    void HoldCache() {
        cacheLimit_.Hold(link_);
        cacheHeld_.start();
    }

    // With VFO arguments every write names its VFO, so a selection waits for the end of this turn of the
    // event loop: a step selects the other VFO and then the receiving one again, and a daemon shared with
    // other programs must not show them that switch. Without them the writes that follow need it at once.
    void SelectVfo(RigVfo vfo) {
        writeVfo_ = vfo;
        poller_->VfoSelected(vfo);
        if (!link_.VfoArguments()) {
            Select(vfo);
            return;
        }
        // Counted as a write at once, so that a round answered meanwhile does not forget the selection.
        poller_->WriteSent(false);
        dueSelection_ = vfo;
        selectionDue_.start();
    }

    // The selection of this turn, unless the daemon's current VFO is already the one selected.
    void SendSelection() {
        selectionDue_.stop();
        const std::optional<RigVfo> due = std::exchange(dueSelection_, std::nullopt);
        if (due && *due != selectedVfo_.value_or(State().rx))
            Select(*due);
    }

    void Select(RigVfo vfo) {
        Write(Commands().SetVfo(vfo));
        selectedVfo_ = vfo;
    }

    void SetFrequency(RigVfo target, std::int32_t hz) {
        RequireLink();
        for (std::string& line : Commands().SetFrequency(target, VfoForWrites(), hz)) {
            if (RigctldCommands::FramingOf(line).echo == "set_freq")
                Write(std::move(line), [this, target, hz] { poller_->FrequencyWritten(target, hz); });
            else
                Write(std::move(line));
        }
    }

    void OnLinkOpened() {
        // Rounds reach the radio only when the daemon's cache is shorter than the fastest poll; a daemon the
        // program has not started is shared with other programs, and its cache stays as found.
        cacheLimit_.Apply(link_, poller_->FastestMs() / 2, settings_.Model != 0);
        caps_.Forget();
        poller_->Start();
    }

    void OnRound(std::int32_t changed, bool wroteMeanwhile, bool radioAnswers) {
        if (!wroteMeanwhile) {
            writeVfo_.reset();
            selectedVfo_.reset();
        }
        const bool cameUp = radioAnswers && linkState_.CameUp();
        const auto keepAlive = weak_from_this().lock(); // a handler of the first may drop the last reference
        if (changed != 0)
            Raise(DISPID_ParamsChange, {1, changed});
        if (cameUp)
            Raise(DISPID_StatusChange, {1});
    }

    void OnGapsChanged() {
        // Shown beside the readout, which stays live.
        if (linkState_.Up())
            Raise(DISPID_StatusChange, {1});
    }

    // The connection stays: rigctld is still at work for it, and the poll finds when the radio is back.
    void ShowRadioSilent(const std::string& reason) {
        writeVfo_.reset();
        if (linkState_.WentDown(reason))
            Raise(DISPID_StatusChange, {1});
    }

    void FailLink(const std::string& reason) {
        link_.Close();
        OnLinkLost(reason);
    }

    // While the link moves to new settings: from Reconnect until the old daemon has had its cache back.
    bool Switching() const { return static_cast<bool>(endSwitch_); }

    void EndSwitch() {
        if (!Switching())
            return;
        const std::function<void()> end = std::exchange(endSwitch_, nullptr);
        end();
    }

    void OnLinkLost(const std::string& reason) {
        if (Switching()) {
            // The old daemon cannot take its cache back any more: nothing to wait for.
            QTimer::singleShot(0, this, [this] { EndSwitch(); });
            return;
        }
        poller_->Stop();
        selectionDue_.stop();
        dueSelection_.reset();
        writeVfo_.reset();
        selectedVfo_.reset();
        const bool wasUp = linkState_.WentDown(reason);
        if (!retry_.isActive() && !Switching())
            retry_.start(linkState_.TakeRetryPauseMs());
        if (wasUp)
            Raise(DISPID_StatusChange, {1});
    }

    // Far above any transceiver; keeps the milliwatts within 32 bits.
    static constexpr std::int32_t MaxWatts = 100000;
    // How long closing waits for the daemon to take its cache back.
    static constexpr int LastWordMs = 1000;

    RigLinkSettings settings_;
    RigctldLink link_;
    LinkState linkState_;
    RigctldCaps caps_;
    std::unique_ptr<RigctldPoller> poller_;
    RigctldCacheLimit cacheLimit_;
    RigctldPower power_;
    QTimer retry_;
    QTimer cacheHeld_;                // runs while the cache is held after a VFO or split write
    QTimer selectionDue_;             // runs from a VFO selection to the end of its turn of the event loop
    std::function<void()> endSwitch_; // moves the link to the new settings; set while switching
    bool awaitingDaemon_ = false;     // the program's own daemon has been started and does not listen yet
    std::optional<RigVfo> writeVfo_;
    // The daemon's current VFO as last selected here, until a poll started after that has read it.
    std::optional<RigVfo> selectedVfo_;
    std::optional<RigVfo> dueSelection_; // selected in this turn, not sent yet
};

RigctldServerProvider::RigctldServerProvider(RigLinkSettings settings)
    : LinkServerProvider(std::move(settings)) {}

std::shared_ptr<IRigServerObject> RigctldServerProvider::CreateInstance() {
    if (auto active = GetActiveObject())
        return active;
    auto server = std::make_shared<RigctldServer>(settings_);
    if (starting_)
        server->StartWhenListening(*starting_);
    else if (!server->Start())
        throw RigError(NotReachableMessage(settings_));
    server->DescribeDaemon = DescribeDaemon;
    Adopt(server);
    return server;
}

std::string RigctldServerProvider::NotReachableMessage(const RigLinkSettings& settings) {
    return "rigctld is not reachable at " + settings.Host + ":" + std::to_string(settings.Port);
}

void RigctldServerProvider::StartWhenListening(std::string starting) {
    starting_ = std::move(starting);
}

void RigctldServerProvider::DaemonListening() {
    starting_.reset();
    if (auto* server = Adopted<RigctldServer>())
        server->DaemonListening();
}

void RigctldServerProvider::Reconnect(const RigLinkSettings& settings, std::optional<std::string> starting) {
    settings_ = settings;
    starting_ = std::move(starting);
    if (auto* server = Adopted<RigctldServer>())
        server->Reconnect(settings_, starting_);
}

} // namespace tarvex
