#include "settings/dialog/RigReadsProbe.h"

#include "rig/rigctld/RigctldCommands.h"
#include "rig/rigctld/RigctldReply.h"

#include <QStringList>
#include <algorithm>
#include <cstring>

namespace tarvex {

namespace {

constexpr const char* Frequency = "frequency";
constexpr const char* Mode = "mode";
constexpr const char* Split = "split";
constexpr const char* Vfo = "VFO";
constexpr const char* VfoB = "VFO B";
constexpr const char* Power = "power";

bool HasValue(const RigctldReply& reply, const char* field) {
    return reply.Ok() && !reply.Value(field).value_or("").empty();
}

bool IsNumber(const std::optional<std::string>& text) {
    bool isNumber = false;
    QString::fromStdString(text.value_or("")).toDouble(&isNumber);
    return isNumber;
}

} // namespace

RigReadsProbe::RigReadsProbe(QObject* parent) : QObject(parent) {
    connect(&link_, &RigctldLink::Opened, this, [this] {
        caps_.Ask(link_);
        link_.Send(RigctldCommands(link_.VfoArguments(), caps_.Naming()).GetVfo(),
                   [this](const RigctldReply& reply) {
                       const std::string name = reply.Ok() ? reply.Value("VFO").value_or("") : std::string();
                       caps_.TakeVfoName(name);
                       const std::optional<RigVfo> vfo = ParseVfoName(name);
                       Settle(Vfo, vfo.has_value());
                       // Where the radio cannot tell, rigctld works on VFO A, as the poll assumes.
                       AskAfterVfo(vfo.value_or(RigVfo::A));
                   });
    });
    // What is not answered by now does not work.
    const auto settleTheRest = [this] {
        for (Read& read : reads_)
            read.works = read.works.value_or(false);
        FinishWhenAnswered();
    };
    connect(&link_, &RigctldLink::Overdue, this, settleTheRest);
    connect(&link_, &RigctldLink::Lost, this, settleTheRest);
}

void RigReadsProbe::Start(const QString& host, quint16 port, const std::optional<RadioPower>& power) {
    Stop();
    power_ = power;
    reads_ = {{Frequency, {}}, {Mode, {}}, {Split, {}}, {Vfo, {}}, {VfoB, {}}};
    if (power_)
        reads_.push_back({Power, {}});
    asking_ = true;
    link_.Open(host, port);
}

void RigReadsProbe::Stop() {
    asking_ = false;
    link_.Close();
    caps_.Forget();
}

void RigReadsProbe::AskAfterVfo(RigVfo current) {
    const RigctldCommands commands(link_.VfoArguments(), caps_.Naming());
    const FrequencyQuery frequency = commands.GetFrequency(current, current);
    link_.Send(frequency.line, [this, field = frequency.field](const RigctldReply& reply) {
        Settle(Frequency, reply.Ok() && IsNumber(reply.Value(field)));
    });
    Ask(Mode, commands.GetMode(), [](const RigctldReply& reply) { return HasValue(reply, "Mode"); });
    Ask(Split, commands.GetSplit(), [](const RigctldReply& reply) { return HasValue(reply, "Split"); });
    const RigVfo other = OtherVfo(current);
    if (link_.VfoArguments() || caps_.ReadsUnselected(other)) {
        const FrequencyQuery otherFrequency = commands.GetFrequency(other, current);
        link_.Send(otherFrequency.line, [this, field = otherFrequency.field](const RigctldReply& reply) {
            Settle(VfoB, reply.Ok() && IsNumber(reply.Value(field)));
        });
    } else {
        std::erase_if(reads_, [](const Read& read) { return std::strcmp(read.name, VfoB) == 0; });
    }
    if (!power_)
        return;
    if (power_->mode == PowerMode::RawCat) {
        const std::string header = power_->header;
        link_.Send(RigctldCommands::SendRaw(header + ";", 0, ";"), [this, header](const RigctldReply& reply) {
            // A radio that cannot answer says "?;" instead.
            Settle(Power, reply.Ok() && reply.Value("Reply").value_or("").rfind(header, 0) == 0);
        });
    } else if (caps_.PowerReadSetsRadio()) {
        // The panel never makes this read.
        std::erase_if(reads_, [](const Read& read) { return std::strcmp(read.name, Power) == 0; });
    } else {
        Ask(Power, commands.GetPowerLevel(),
            [](const RigctldReply& reply) { return reply.Ok() && !reply.fields.empty(); });
    }
    FinishWhenAnswered();
}

void RigReadsProbe::Ask(const char* name, const std::string& line, bool (*works)(const RigctldReply&)) {
    link_.Send(line, [this, name, works](const RigctldReply& reply) { Settle(name, works(reply)); });
}

void RigReadsProbe::Settle(const char* name, bool works) {
    for (Read& read : reads_)
        if (std::strcmp(read.name, name) == 0)
            read.works = works;
    FinishWhenAnswered();
}

void RigReadsProbe::FinishWhenAnswered() {
    if (!asking_ ||
        !std::all_of(reads_.begin(), reads_.end(), [](const Read& read) { return read.works.has_value(); }))
        return;
    asking_ = false;
    const QString text = Text();
    // Closed from the event loop: this may run inside the link's own handler.
    QMetaObject::invokeMethod(
        this, [this] { link_.Close(); }, Qt::QueuedConnection);
    emit Finished(text);
}

QString RigReadsProbe::Text() const {
    QStringList working;
    QStringList failing;
    for (const Read& read : reads_)
        (*read.works ? working : failing) << QString::fromLatin1(read.name);
    QStringList parts;
    if (!working.isEmpty())
        parts << working.join(QStringLiteral(", ")) + QStringLiteral(": yes");
    if (!failing.isEmpty())
        parts << failing.join(QStringLiteral(", ")) + QStringLiteral(": no");
    return parts.join(QStringLiteral("; "));
}

} // namespace tarvex
