#pragma once

#include "rig/RigState.h"
#include "rig/rigctld/RigctldCaps.h"
#include "rig/rigctld/RigctldLink.h"
#include "settings/RadioPower.h"

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {

struct RigctldReply;

// Which of the panel's reads the radio behind a rigctld gives: the reads the poll makes (the VFO in use, its
// frequency, the mode, split, the other VFO's frequency and, where its command is known, the power), each
// asked once on a connection of its own. A read rigctld refuses, leaves unanswered or answers with nothing
// the panel can use does not work. The other VFO is left out where reading it would make rigctld select it
// at the radio.
class RigReadsProbe : public QObject {
    Q_OBJECT

public:
    explicit RigReadsProbe(QObject* parent = nullptr);

    // Asks the rigctld at host:port (a probe under way is dropped); Finished follows.
    void Start(const QString& host, quint16 port, const std::optional<RadioPower>& power);
    // Drops the probe without Finished.
    void Stop();

signals:
    // "frequency, mode, split: yes; VFO B: no": the reads that work, then those that do not.
    void Finished(const QString& reads);

private:
    struct Read {
        const char* name;
        std::optional<bool> works; // nothing until answered
    };
    void AskAfterVfo(RigVfo current);
    void Ask(const char* name, const std::string& line, bool (*works)(const RigctldReply&));
    void Settle(const char* name, bool works);
    void FinishWhenAnswered();
    QString Text() const;

    RigctldLink link_;
    RigctldCaps caps_;
    std::optional<RadioPower> power_;
    std::vector<Read> reads_; // in the order shown
    bool asking_ = false;
};

} // namespace tarvex
