#include "rig/rigctld/RigctldPower.h"

#include "rig/rigctld/RigctldCaps.h"
#include "rig/rigctld/RigctldCommands.h"
#include "rig/rigctld/RigctldLink.h"

#include <charconv>
#include <cmath>

namespace tarvex {

namespace {

// The whole text as a number, or nothing.
std::optional<double> Number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A power level, 0 .. 1: the value of the field named key, or of the reply's one bare line.
std::optional<double> Level(const RigctldReply& reply, std::string_view key = {}) {
    std::optional<std::string> text;
    if (key.empty()) {
        if (reply.fields.size() == 1 && reply.fields.front().second.empty())
            text = reply.fields.front().first;
    } else {
        text = reply.Value(key);
    }
    const std::optional<double> level = text ? Number(*text) : std::nullopt;
    if (!level || *level < 0 || *level > 1)
        return std::nullopt;
    return level;
}

std::string Unreadable(const std::string& line) {
    return "unreadable answer to \"" + line + "\"";
}

} // namespace

std::optional<std::string> RigctldPower::Unread() const {
    if (caps_.Unknown())
        return "rigctld did not say which radio it drives, so its power is not read";
    if (!caps_.PowerReadSetsRadio())
        return std::nullopt;
    return "Hamlib's " + std::string(caps_.Family()->name) +
           " back end reads the power by setting the radio to its lowest and highest power, so the panel "
           "does "
           "not read it through rigctld; the buttons set it";
}

void RigctldPower::Read(RigctldLink& link, const RigctldCommands& commands, const Transmitting& at,
                        ReadHandler onRead, FailureHandler onFailure) {
    caps_.Ask(link);
    if (!caps_.Answered() || Unread()) {
        onRead(std::nullopt);
        return;
    }
    const std::string line = commands.GetPowerLevel();
    link.Send(line, [&link, line, at, onRead = std::move(onRead),
                     onFailure = std::move(onFailure)](const RigctldReply& reply) {
        if (!reply.Ok()) {
            onRead(std::nullopt);
            return;
        }
        const std::optional<double> level = Level(reply);
        if (!level) {
            onFailure(Unreadable(line));
            return;
        }
        const std::string convert = RigctldCommands::PowerToMilliwatts(*level, at.hz, at.mode);
        link.Send(convert, [convert, onRead, onFailure](const RigctldReply& converted) {
            if (!converted.Ok()) {
                onRead(std::nullopt);
                return;
            }
            const std::optional<double> milliwatts = Number(converted.Value("Power mW").value_or(""));
            if (!milliwatts || *milliwatts < 0 || *milliwatts > 1e9) {
                onFailure(Unreadable(convert));
                return;
            }
            onRead(static_cast<std::int32_t>(std::lround(*milliwatts / 1000)));
        });
    });
}

void RigctldPower::Write(RigctldLink& link, const RigctldCommands& commands, const Transmitting& at,
                         std::int32_t watts, FailureHandler onFailure) const {
    const std::string convert = RigctldCommands::MilliwattsToPower(watts * 1000, at.hz, at.mode);
    link.Send(convert,
              [&link, commands, convert, onFailure = std::move(onFailure)](const RigctldReply& reply) {
                  // A power the radio cannot give at this frequency: nothing is set, and the read-back shows
                  // so.
                  if (!reply.Ok())
                      return;
                  const std::optional<double> level = Level(reply, "Power [0.0..1.0]");
                  if (!level) {
                      onFailure(Unreadable(convert));
                      return;
                  }
                  link.Send(
                      commands.SetPowerLevel(*level),
                      [onFailure](const RigctldReply& set) {
                          if (set.TimedOut())
                              onFailure("the radio did not answer a write");
                      },
                      RigctldLink::Kind::Write);
              });
}

} // namespace tarvex
