#pragma once

#include "rig/flrig/FlrigLink.h"
#include "settings/RadioPower.h"
#include "settings/RigSettings.h"
#include "settings/dialog/RigReadsProbe.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace tarvex {

// The "Test" of the rig setup dialog: asks the radio for its frequency with the chosen settings without
// touching the running link. For rigctld that is Hamlib's rigctl, in a process of its own; a radio held by
// the program's running rigctld is asked through that daemon, as a second opener would garble both. A radio
// rigctl opens itself is also asked for its power with the raw CAT command that works for it, where there
// is one (rigctl's own power read changes some radios' power, see HamlibFamilies, and through the daemon
// rigctl carries no raw command). A radio asked through a rigctld is then asked the panel's reads
// (RigReadsProbe), so that the result says which of them work. For flrig it is two XML-RPC calls
// (rig.get_vfo, then rig.get_power) on a connection of its own.
class RadioCheck : public QObject {
    Q_OBJECT

public:
    // rigctl waits up to 2 s per try for a silent radio and tries three times while it opens the radio.
    static constexpr int LimitMs = 20000;

    explicit RadioCheck(QObject* parent = nullptr);
    ~RadioCheck() override;
    RadioCheck(const RadioCheck&) = delete;
    RadioCheck& operator=(const RadioCheck&) = delete;

    // Starts a test of `chosen` (a running test is dropped); `running` are the settings the link uses now,
    // `power` what works for the chosen radio. Finished follows, also when the test cannot start.
    void Start(const RigLinkSettings& chosen, const RigLinkSettings& running,
               const std::optional<RadioPower>& power = std::nullopt);
    bool IsRunning() const {
        return process_.state() != QProcess::NotRunning || !flrig_.Idle() || limit_.isActive();
    }

    // rigctl's arguments for a test of `chosen`, or an empty list when the running daemon holds the radio
    // under other settings; `powerQuery`, when not empty, is sent raw to a radio rigctl opens itself.
    static QStringList Arguments(const RigLinkSettings& chosen, const RigLinkSettings& running,
                                 const QString& powerQuery = {});

signals:
    // "Frequency: 14074000 Hz", with ", power: 50 W" where the power was read, and for a radio asked through
    // a rigctld a second line "frequency, mode, split: yes; VFO B: no"; or why the test failed.
    void Finished(const QString& result);

private:
    struct RigctldAddress {
        std::string host;
        int port = 0;
    };
    // The rigctld that the test asks, where it asks one.
    static std::optional<RigctldAddress> DaemonAsked(const RigLinkSettings& chosen,
                                                     const RigLinkSettings& running);

    void StartFlrig(const RigLinkSettings& chosen);
    void OnFinished(int exitCode, QProcess::ExitStatus status);
    void Report(const QString& result);
    // ", power: 50 W" from rigctl's line with the raw answer ("PC050;"), or why it is missing.
    QString PowerText(const QString& answer) const;

    QProcess process_;
    FlrigLink flrig_;
    QTimer limit_;
    QString powerHeader_; // of the raw power query sent in this test; empty when none is
    RigReadsProbe reads_;
    std::optional<RigctldAddress> daemon_;
    std::optional<RadioPower> power_;
    QString frequencyText_; // rigctl's part of the result
};

} // namespace tarvex
