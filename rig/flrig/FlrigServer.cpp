#include "rig/flrig/FlrigServer.h"

#include "rig/LinkState.h"
#include "rig/ParamCodes.h"
#include "rig/ReadGaps.h"
#include "rig/RigError.h"
#include "rig/RigState.h"
#include "rig/flrig/FlrigLink.h"
#include "rig/flrig/FlrigPoll.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

namespace tarvex {

namespace {

constexpr int StartLimitMs = 3000;
// A zero or negative interval from the settings would poll without pause.
constexpr int ShortestPollMs = 10;
// How often a round reads what waits for the radio, besides the rounds after writes and changes: a time,
// not a count of rounds, so that a shorter poll interval asks no more of the radio.
constexpr int RadioReadEveryMs = 750;

std::string Address(const RigLinkSettings& settings) {
    return settings.Host + ":" + std::to_string(settings.Port);
}

// The bytes of a raw command; rig.cat_string carries text, and flrig sends it to the radio as it stands.
std::string CatText(const RigVariant& command) {
    const VariantArray* array = command.Array();
    if (!array || array->bounds.size() != 1 || array->elementSize != 1)
        throw RigError("The raw command is not a one-dimensional byte array");
    const std::string bytes(array->data.begin(), array->data.end());
    if (bytes.empty())
        throw RigError("The raw command is empty");
    for (const char c : bytes)
        if (c < 0x20 || c > 0x7E)
            throw RigError("The raw command holds a byte that flrig's rig.cat_string cannot carry; only "
                           "printable ASCII is sent");
    return bytes;
}

} // namespace

// The flrig server object: engine and rig 1 at once. See FlrigServerProvider for what it does.
class FlrigServer final : public QObject, public LinkServer {
public:
    explicit FlrigServer(RigLinkSettings settings) : settings_(std::move(settings)) {
        link_.SetAddress(settings_.Host, settings_.Port);
        poll_.setInterval(std::max(settings_.PollMs, ShortestPollMs));
        retry_.setSingleShot(true);
        pollSoon_.setSingleShot(true);
        pollSoon_.setInterval(0);
        connect(&poll_, &QTimer::timeout, this, [this] { StartPoll(); });
        connect(&pollSoon_, &QTimer::timeout, this, [this] { StartPoll(); });
        connect(&retry_, &QTimer::timeout, this, [this] { StartPoll(); });
        connect(&link_, &FlrigLink::Failed, this, [this](const QString& reason) { OnLinkLost(reason); });
    }

    ~FlrigServer() override {
        // No event may be raised from a server being destroyed.
        link_.disconnect(this);
    }
    FlrigServer(const FlrigServer&) = delete;
    FlrigServer& operator=(const FlrigServer&) = delete;

    // The blocking first call: flrig's mode table, which also shows that flrig answers XML-RPC. Nothing
    // when it worked, else the reason.
    std::optional<std::string> Start() {
        const std::optional<XmlRpcValue> table =
            link_.CallAndWait("system.multicall", {ModeTableRound().Calls()}, StartLimitMs);
        try {
            if (!table)
                return link_.Problem().toStdString();
            FlrigState seen;
            ModeTableRound().Read(MulticallResults(*table, ModeTableRound().Methods()), seen, modes_);
        } catch (const XmlRpcError& error) {
            return std::string(error.what());
        }
        poll_.start();
        StartPoll();
        return std::nullopt;
    }

    void Reconnect(const RigLinkSettings& settings) {
        settings_ = settings;
        // Another flrig, perhaps with another radio.
        gaps_.Forget();
        poll_.setInterval(std::max(settings_.PollMs, ShortestPollMs));
        link_.SetAddress(settings_.Host, settings_.Port);
        OnLinkLost(QStringLiteral("reconnecting to new settings"));
        retry_.stop();
        linkState_.RetryAfresh();
        StartPoll();
    }

    std::optional<std::string> RadioGaps() const override { return gaps_.Describe(); }

    std::optional<std::string> LinkProblem() const override {
        const std::optional<std::string> problem = linkState_.Problem();
        if (!problem)
            return std::nullopt;
        return Described(*problem);
    }

    // IRigX
    std::int32_t FreqA() override { return state_.freqA; }
    std::int32_t FreqB() override { return state_.freqB; }
    std::int32_t Vfo() override {
        const RigState seen = state_.Seen();
        return polled_ ? VfoPairCode(seen.rx, seen.split, seen.tx) : 0;
    }
    std::int32_t Split() override { return polled_ ? (state_.split ? PM_SPLITON : PM_SPLITOFF) : 0; }
    std::int32_t Mode() override { return state_.mode; }
    // flrig's split means "transmit on the other VFO", whichever is in use.
    bool SplitSenseMayFlip() override { return false; }

    void SetFreqA(std::int32_t hz) override { Write("rig.set_vfoA", {static_cast<double>(hz)}); }
    void SetFreqB(std::int32_t hz) override { Write("rig.set_vfoB", {static_cast<double>(hz)}); }

    void SetVfo(std::int32_t code) override {
        if (code == PM_VFOA || code == PM_VFOB) {
            Select(code == PM_VFOA ? RigVfo::A : RigVfo::B);
            return;
        }
        const std::optional<VfoPair> pair = DecodeVfoPair(code);
        if (!pair)
            throw RigError("Vfo code " + std::to_string(code) + " cannot be written");
        Select(pair->rx);
        Write("rig.set_split", {pair->rx != pair->tx ? 1 : 0});
    }

    void SetSplit(std::int32_t code) override {
        if (code != PM_SPLITON && code != PM_SPLITOFF)
            throw RigError("Split code " + std::to_string(code) + " cannot be written");
        Write("rig.set_split", {code == PM_SPLITON ? 1 : 0});
    }

    void SetMode(std::int32_t code) override {
        if (code < 1 || static_cast<std::size_t>(code) > modes_.size())
            throw RigError("Mode code " + std::to_string(code) + " stands for no mode of flrig's radio");
        Write(SelectedVfo() == RigVfo::A ? "rig.set_modeA" : "rig.set_modeB",
              {modes_[static_cast<std::size_t>(code - 1)]});
    }

    void SendCustomCommand(const RigVariant& command, std::int32_t, const RigVariant&) override {
        std::string text = CatText(command);
        RequireLink();
        ++writeSerial_;
        link_.Call("rig.cat_string", {text}, [this, text](const XmlRpcValue& reply) {
            const std::string* answer = reply.String();
            if (!answer) {
                FailLink("rig.cat_string answered " + reply.Describe() + ", not the radio's answer");
                return;
            }
            Raise(DISPID_CustomReply, {1, RigVariant::ByteArray(text), RigVariant::ByteArray(*answer)});
        });
    }

    // flrig answers with the power it last set or polled, so a set reads back at once; the radio's own dial
    // shows after flrig's next poll of it. The read goes inside a multicall, where a fault (a radio without
    // a power read) is the power's failure and not the whole call's, which would drop the link.
    void ReadPower() override {
        RequireLink();
        if (!gaps_.MayAsk(PowerRead, NowMs())) {
            Raise(DISPID_PowerReply, {1, RigVariant(), RigVariant::ByteArray("")});
            return;
        }
        link_.Call("system.multicall", {XmlRpcValue::Array{MulticallEntry(PowerRead)}},
                   [this](const XmlRpcValue& answer) {
                       std::optional<std::int32_t> watts;
                       const std::optional<std::string> before = gaps_.Describe();
                       try {
                           const XmlRpcValue result = MulticallResults(answer, {PowerRead}).front();
                           if (const std::optional<std::string> fault = MulticallFault(PowerRead, result)) {
                               gaps_.Refused(PowerRead, *fault, NowMs());
                           } else {
                               watts = ReadWatts(PowerRead, result);
                               gaps_.Answered(PowerRead);
                           }
                       } catch (const XmlRpcError& error) {
                           FailLink(error.what());
                           return;
                       }
                       const auto keepAlive = weak_from_this().lock();
                       // What the radio does not tell is shown beside the readout.
                       if (gaps_.Describe() != before)
                           Raise(DISPID_StatusChange, {1});
                       Raise(DISPID_PowerReply,
                             {1, watts ? RigVariant(*watts) : RigVariant(), RigVariant::ByteArray("")});
                   });
    }

    // flrig takes an <i4> only.
    void WritePower(std::int32_t watts) override {
        if (watts < 0)
            throw RigError("A power of " + std::to_string(watts) + " W cannot be set");
        RequireLink();
        link_.Call("rig.set_power", {watts}, [](const XmlRpcValue&) {});
    }

private:
    static constexpr const char* PowerRead = "rig.get_power";

    static FlrigRound ModeTableRound() { return FlrigRound{false, true, RigVfo::B}; }

    std::string Described(const std::string& problem) const {
        return "flrig at " + Address(settings_) + ": " + problem;
    }

    // Between a failure and the retry nothing goes to flrig.
    bool WaitingToRetry() const { return retry_.isActive(); }

    void RequireLink() const {
        if (WaitingToRetry())
            throw RigError("The radio link is down (" +
                           Described(linkState_.Problem().value_or("not connected")) +
                           "); the command was not sent");
    }

    void Write(std::string method, XmlRpcValue::Array params) {
        RequireLink();
        ++writeSerial_;
        // Once the writes of this turn of the event loop are queued, a full round reads their effect.
        fullReadDue_ = true;
        pollSoon_.start();
        link_.Call(std::move(method), std::move(params), [](const XmlRpcValue&) {});
    }

    // flrig carries out a VFO selection after the frequency and mode writes that follow it, so the panel's
    // "select B, write B, select A again" would reach the radio out of order. Writes therefore name their
    // VFO (rig.set_vfoB, rig.set_modeB) and the selection goes to flrig once the writes of this turn of the
    // event loop are queued, only when it differs from the VFO flrig has in use: the radio sees the same
    // writes as through rigctld, and no VFO flicker.
    void Select(RigVfo vfo) {
        RequireLink();
        ++writeSerial_;
        fullReadDue_ = true;
        pollSoon_.start();
        selection_ = vfo;
    }

    // The VFO flrig has in use as far as this server knows: the last one it was told, until a poll started
    // after that has seen flrig's own.
    RigVfo VfoInUse() const { return selected_.value_or(state_.current); }
    RigVfo SelectedVfo() const { return selection_.value_or(VfoInUse()); }

    void SendSelection() {
        const std::optional<RigVfo> vfo = std::exchange(selection_, std::nullopt);
        if (!vfo || *vfo == VfoInUse())
            return;
        link_.Call("rig.set_AB", {*vfo == RigVfo::A ? "A" : "B"}, [](const XmlRpcValue&) {});
        selected_ = vfo;
    }

    void StartPoll() {
        if (WaitingToRetry())
            return;
        // Every round reads the effect of the writes queued before it.
        SendSelection();
        if (polling_)
            return;
        polling_ = true;
        const bool full = std::exchange(fullReadDue_, false) || !polled_;
        const bool radio =
            full || !sinceRadioRead_.isValid() || sinceRadioRead_.elapsed() >= RadioReadEveryMs;
        if (radio)
            sinceRadioRead_.start();
        FlrigRound round{radio, modes_.empty(), OtherVfo(state_.current)};
        for (const std::string& method : round.Methods())
            if (!gaps_.MayAsk(method, NowMs()))
                round.resting.insert(method);
        link_.Call("system.multicall", {round.Calls()},
                   [this, round, full, serial = writeSerial_](const XmlRpcValue& answer) {
                       FlrigState seen = state_;
                       std::map<std::string, std::string> faults;
                       try {
                           round.Read(MulticallResults(answer, round.Methods()), seen, modes_, &faults);
                       } catch (const XmlRpcError& error) {
                           FailLink(error.what());
                           return;
                       }
                       TakeFaults(round, faults);
                       ApplyPoll(seen, full, serial);
                   });
    }

    // A method flrig answers with a fault (one its radio lacks) is that value's failure, not the link's.
    void TakeFaults(const FlrigRound& round, const std::map<std::string, std::string>& faults) {
        const std::optional<std::string> before = gaps_.Describe();
        for (const std::string& method : round.Methods()) {
            if (const auto fault = faults.find(method); fault != faults.end())
                gaps_.Refused(method, fault->second, NowMs());
            else
                gaps_.Answered(method);
        }
        gapsChanged_ = gaps_.Describe() != before;
    }

    static std::int64_t NowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void ApplyPoll(const FlrigState& seen, bool full, unsigned serial) {
        polling_ = false;
        if (serial == writeSerial_)
            selected_.reset();
        const std::int32_t changed =
            ChangedParams(polled_ ? std::optional(state_.Seen()) : std::nullopt, seen.Seen());
        state_ = seen;
        polled_ = true;

        // A cheap round that saw a change, or a write during the round: read everything at once.
        if ((changed != 0 && !full) || serial != writeSerial_) {
            fullReadDue_ = true;
            pollSoon_.start();
        }
        const bool cameUp = linkState_.CameUp();
        const auto keepAlive = weak_from_this().lock(); // a handler of the first may drop the last reference
        if (changed != 0)
            Raise(DISPID_ParamsChange, {1, changed});
        // What the radio does not tell is shown beside the readout.
        if (cameUp || std::exchange(gapsChanged_, false))
            Raise(DISPID_StatusChange, {1});
    }

    void FailLink(const std::string& reason) {
        link_.Reset();
        OnLinkLost(QString::fromStdString(reason));
    }

    void OnLinkLost(const QString& reason) {
        polling_ = false;
        fullReadDue_ = true;
        pollSoon_.stop();
        selection_.reset();
        selected_.reset();
        // flrig may come back with another radio.
        modes_.clear();
        const bool wasUp = linkState_.WentDown(reason.toStdString());
        if (!WaitingToRetry())
            retry_.start(linkState_.TakeRetryPauseMs());
        if (wasUp)
            Raise(DISPID_StatusChange, {1});
    }

    RigLinkSettings settings_;
    FlrigLink link_;
    QTimer poll_;
    QTimer pollSoon_;
    LinkState linkState_;
    QTimer retry_; // runs from a failure to the next attempt
    FlrigState state_;
    std::vector<std::string> modes_;
    ReadGaps gaps_; // by method
    bool gapsChanged_ = false;
    bool polled_ = false;
    bool polling_ = false;
    bool fullReadDue_ = true;
    QElapsedTimer sinceRadioRead_;
    unsigned writeSerial_ = 0;
    std::optional<RigVfo> selection_; // selected by the panel in this turn of the event loop, not yet sent
    std::optional<RigVfo> selected_;  // sent to flrig, not yet seen by a poll
};

FlrigServerProvider::FlrigServerProvider(RigLinkSettings settings)
    : LinkServerProvider(std::move(settings)) {}

std::shared_ptr<IRigServerObject> FlrigServerProvider::CreateInstance() {
    if (auto active = GetActiveObject())
        return active;
    auto server = std::make_shared<FlrigServer>(settings_);
    if (const std::optional<std::string> problem = server->Start()) {
        startProblem_ = *problem;
        throw RigError(NotReachableMessage(settings_));
    }
    startProblem_.clear();
    Adopt(server);
    return server;
}

std::string FlrigServerProvider::NotReachableMessage(const RigLinkSettings& settings) {
    return "flrig is not reachable at " + Address(settings);
}

void FlrigServerProvider::Reconnect(const RigLinkSettings& settings) {
    settings_ = settings;
    if (auto* server = Adopted<FlrigServer>())
        server->Reconnect(settings_);
}

} // namespace tarvex
