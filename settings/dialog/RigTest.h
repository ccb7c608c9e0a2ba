#pragma once

#include "rig/flrig/FlrigLink.h"
#include "settings/RigSettings.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace tarvex {

// The "Test" of the rig setup dialog: asks the radio for its frequency with the chosen settings without
// touching the running link. For rigctld that is Hamlib's rigctl, in a process of its own; a radio held by
// the program's running rigctld is asked through that daemon, as a second opener would garble both. For
// flrig it is two XML-RPC calls (rig.get_vfo, then rig.get_power) on a connection of its own.
class RigTest : public QObject {
    Q_OBJECT

public:
    // rigctl waits up to 2 s per try for a silent radio and tries three times while it opens the radio.
    static constexpr int LimitMs = 20000;

    explicit RigTest(QObject* parent = nullptr);
    ~RigTest() override;
    RigTest(const RigTest&) = delete;
    RigTest& operator=(const RigTest&) = delete;

    // Starts a test of `chosen` (a running test is dropped); `running` are the settings the link uses now.
    // Finished follows, also when the test cannot start.
    void Start(const RigLinkSettings& chosen, const RigLinkSettings& running);
    bool IsRunning() const { return process_.state() != QProcess::NotRunning || !flrig_.Idle(); }

    // rigctl's arguments for a test of `chosen`, or an empty list when the running daemon holds the radio
    // under other settings.
    static QStringList Arguments(const RigLinkSettings& chosen, const RigLinkSettings& running);

signals:
    // "Frequency: 14074000 Hz" (flrig: "Frequency: 14074000 Hz, power: 50 W"), or why the test failed.
    void Finished(const QString& result);

private:
    void StartFlrig(const RigLinkSettings& chosen);
    void OnFinished(int exitCode, QProcess::ExitStatus status);
    void Report(const QString& result);

    QProcess process_;
    FlrigLink flrig_;
    QTimer limit_;
};

} // namespace tarvex
