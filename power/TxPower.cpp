#include "power/TxPower.h"

#include "power/ByteCodec.h"
#include "rig/RigError.h"
#include "settings/IntegerText.h"

#include <string_view>

namespace tarvex {

namespace {

// Removes the first occurrence of part from text, if any.
void DeleteFirst(std::string& text, std::string_view part) {
    if (const auto at = text.find(part); at != std::string::npos)
        text.erase(at, part.size());
}

} // namespace

TxPower::TxPower(const RigSettings& settings, IPowerPanel& panel)
    : settings_(settings), panel_(panel),
      showMessage_([&panel](const std::string& message) { panel.ShowMessage(message); }) {}

std::string TxPower::QueryText() const {
    return settings_.GetHeader + settings_.Terminator;
}

void TxPower::SendCommand(TOmniRigX& rigLink, const std::string& text, std::int32_t replyLength,
                          const std::string& replyEnd) const {
    const RigVariant command = StrToVarArray(text, showMessage_);
    const RigVariant end = StrToVarArray(replyEnd, showMessage_);
    rigLink.Rig()->SendCustomCommand(command, replyLength, end);
}

void TxPower::AskTxPWR(TOmniRigX& rigLink) {
    if (!ThroughServer()) {
        SendCommand(rigLink, QueryText(), settings_.StrLen, settings_.Terminator);
        return;
    }
    // A server without power control is no fault to report at every poll: the hint says it, the poll
    // goes on quietly and finds the power once the link moves to a server that has it.
    try {
        rigLink.Rig()->ReadPower();
    } catch (const NoServerPowerError& error) {
        ShowReason(error.what());
    }
}

void TxPower::SetTxPWR(TOmniRigX& rigLink, std::string value) {
    if (ThroughServer()) {
        rigLink.Rig()->WritePower(StrToInt(value));
        panel_.SetDelayedAskTxPWRInterval(ReadBackDelayMs);
        return;
    }
    if (txPWRValue_.empty())
        return;
    if (value.size() < txPWRValue_.size())
        value.insert(0, txPWRValue_.size() - value.size(), '0');
    // The radio answers no set: announcing an answer would hold the server until its timeout.
    SendCommand(rigLink, settings_.SetHeader + value + settings_.Terminator, NoAnswerLength, NoAnswerEnd);
    // Only a command that went out is read back.
    panel_.SetDelayedAskTxPWRInterval(ReadBackDelayMs);
}

void TxPower::PowerButtonClick(TOmniRigX& rigLink, int button) {
    SetTxPWR(rigLink, settings_.PButton[button]);
}

void TxPower::RigCustomReply(std::int32_t rigNumber, std::int32_t followedRig, const RigVariant& command,
                             const RigVariant& reply) {
    if (rigNumber != followedRig || ThroughServer())
        return;
    std::string sent = VarArrayToStr(command, showMessage_);
    std::string answer = VarArrayToStr(reply, showMessage_);
    // The empty answer of a set is no failed query: its read-back is already due and must not be put off.
    if (answer.empty() && sent != QueryText())
        return;
    DeleteFirst(sent, settings_.Terminator);
    DeleteFirst(answer, settings_.Terminator);

    // An empty command would match any answer.
    const auto at = sent.empty() ? std::string::npos : answer.find(sent);
    if (at == std::string::npos) {
        panel_.SetDelayedAskTxPWRInterval(RetryDelayMs);
        return;
    }
    answer.erase(at, sent.size());
    TakeReading(std::move(answer));
}

void TxPower::RigPowerReply(std::int32_t rigNumber, std::int32_t followedRig, const RigVariant& watts,
                            const RigVariant& unread) {
    if (rigNumber != followedRig || !ThroughServer())
        return;
    if (const std::string why = VarArrayToStr(unread, showMessage_); !why.empty()) {
        ShowReason(why);
        return;
    }
    if (!watts.IsInteger()) {
        panel_.SetDelayedAskTxPWRInterval(RetryDelayMs);
        return;
    }
    TakeReading(std::to_string(watts.ToInt()));
}

void TxPower::TakeReading(std::string value) {
    if (value == txPWRValue_ && !reasonShown_)
        return;
    txPWRValue_ = std::move(value);
    ShowPowerMeter();
    panel_.SetPowerBarHint(txPWRValue_ + " W");
    reasonShown_ = false;
}

void TxPower::ShowReason(const std::string& why) {
    panel_.SetPowerBarHint(why);
    reasonShown_ = true;
}

void TxPower::ShowPowerMeter() {
    const std::int32_t watts = StrToInt(txPWRValue_);
    PlacePowerOnBar(watts, settings_.PButton, [this](int position) { panel_.SetPowerBarPosition(position); });
}

SpokenPower TxPower::Spoken() const {
    SpokenPower spoken{
        TryStrToInt(txPWRValue_), TryStrToInt(settings_.PButton[PowerButtonValues::Count]), {}};
    spoken.text = spoken.watts ? std::to_string(*spoken.watts) + " W" : "no reading";
    return spoken;
}

void TxPower::OnStartDelayedAskTxPWR(TOmniRigX& rigLink) {
    // The timer is a one-shot; it is stopped even when the query fails, or every tick would send the
    // failing query again and bring another error box.
    try {
        AskTxPWR(rigLink);
    } catch (...) {
        panel_.SetDelayedAskTxPWRInterval(0);
        throw;
    }
    panel_.SetDelayedAskTxPWRInterval(0);
}

void TxPower::OnCustomValidTimer() {
    panel_.SetDelayedAskTxPWRInterval(PollDelayMs);
}

} // namespace tarvex
