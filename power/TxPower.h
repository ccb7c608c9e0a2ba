#pragma once

#include "power/ByteCodec.h"
#include "power/PowerMeter.h"
#include "rig/OmniRig_TLB.h"
#include "settings/RigSettings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarvex {

// What the power logic drives on the main window.
class IPowerPanel {
public:
    virtual ~IPowerPanel() = default;
    // The window-timer rule: the interval it already has leaves it running, another restarts it, 0 stops it.
    virtual void SetDelayedAskTxPWRInterval(int ms) = 0;
    // The bar clamps to 0 .. TxPower::BarMaximum itself.
    virtual void SetPowerBarPosition(int position) = 0;
    virtual void SetPowerBarHint(const std::string& hint) = 0;
    // The byte codec's message box.
    virtual void ShowMessage(const std::string& message) = 0;
};

// What the power bar tells a screen reader: the reading in watts ("50 W") on a scale up to the top button's
// wattage. Without a reading in whole watts, or with a top that is no whole number, that part is unset.
struct SpokenPower {
    std::optional<std::int32_t> watts;
    std::optional<std::int32_t> top;
    std::string text;
    bool operator==(const SpokenPower&) const = default;
};

// Reads and sets the radio's transmit power in the settings' power mode. With raw CAT it sends the commands
// of the settings and recognises the answer by the command text inside it; the value found is kept as text,
// drawn on the power bar, and used as the width the power buttons' wattages are zero-padded to. Through the
// rig server's own power control the value is whole watts both ways.
class TxPower {
public:
    static constexpr int BarMaximum = PowerBarMaximum;

    // Polling and retry delays of the DelayedAskTxPWR timer, in ms.
    static constexpr int PollDelayMs = 2;
    static constexpr int ReadBackDelayMs = 200;
    static constexpr int RetryDelayMs = 300;

    // How a set is sent: the server's convention for a command without an answer.
    static constexpr std::int32_t NoAnswerLength = 0;
    static constexpr const char* NoAnswerEnd = "";

    TxPower(const RigSettings& settings, IPowerPanel& panel);

    // Sends the power query GetHeader + Terminator, or asks the server for the power; a server without power
    // control of its own says so in the hint, raising nothing.
    void AskTxPWR(TOmniRigX& rigLink);
    // Sends SetHeader + value + Terminator as a command without an answer (length 0, no end), value
    // zero-padded to the width of the last reading, and reads the power back shortly after. With raw CAT it
    // does nothing before the first reading; the server's control takes the value as whole watts at once.
    void SetTxPWR(TOmniRigX& rigLink, std::string value);
    // Button 1 .. 7.
    void PowerButtonClick(TOmniRigX& rigLink, int button);
    // The rig link's CustomReply handler: only the replies of the followed rig count. An empty reply to
    // anything but the query is a set's, and changes nothing.
    void RigCustomReply(std::int32_t rigNumber, std::int32_t followedRig, const RigVariant& command,
                        const RigVariant& reply);
    // The rig link's PowerReply handler, the server's answer to AskTxPWR: a failed read is asked again as
    // an unrecognised raw answer is; a server that does not read the power says why in the hint.
    void RigPowerReply(std::int32_t rigNumber, std::int32_t followedRig, const RigVariant& watts,
                       const RigVariant& unread);
    // Redraws the bar from the last reading; raises ConversionError when it or a button value is not a
    // whole number.
    void ShowPowerMeter();
    // The last reading and the bar's scale, for a screen reader.
    SpokenPower Spoken() const;
    // DelayedAskTxPWR's handler.
    void OnStartDelayedAskTxPWR(TOmniRigX& rigLink);
    // CustomValidTimer's handler.
    void OnCustomValidTimer();

private:
    std::string QueryText() const;
    bool ThroughServer() const { return settings_.Mode == PowerMode::Server; }
    // A new reading: the bar and the hint.
    void TakeReading(std::string value);
    // The hint says why the power is not read, until the next reading.
    void ShowReason(const std::string& why);
    void SendCommand(TOmniRigX& rigLink, const std::string& text, std::int32_t replyLength,
                     const std::string& replyEnd) const;

    const RigSettings& settings_;
    IPowerPanel& panel_;
    ShowMessageFn showMessage_;
    std::string txPWRValue_;
    bool reasonShown_ = false; // the hint says why there is no reading rather than the reading
};

} // namespace tarvex
