#pragma once

#include "rig/rigctld/RigctldNames.h"
#include "rig/rigctld/RigctldReply.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

// A frequency query and the reply field that carries the answer.
struct FrequencyQuery {
    std::string line;
    std::string field;
};

// The command lines (without their line break) sent to one rigctld. Every command but \chk_vfo asks for
// extended replies ('+') so that each answer ends with an RPRT line. With VFO arguments (rigctld --vfo, or
// asked for by the connection), commands that act on a VFO name it; otherwise they act on rigctld's current
// VFO, which every client of the daemon shares. VFOs are named as rigctld
// names them for the radio (RigctldCaps).
class RigctldCommands {
public:
    RigctldCommands(bool vfoArguments, VfoNaming naming) : vfoArguments_(vfoArguments), naming_(naming) {}

    static std::string CheckVfoMode() { return "+\\chk_vfo"; }
    // VFO arguments for the commands of this connection only.
    static std::string AskVfoArguments() { return "+\\set_vfo_opt 1"; }
    // The daemon's read cache timeout, in ms: its answer carries "Timeout (msecs)".
    static std::string GetCache() { return "+\\get_cache"; }
    static std::string SetCache(int timeoutMs) { return "+\\set_cache " + std::to_string(timeoutMs); }
    // The capabilities of the model rigctld drives: its answer carries "Caps dump for model".
    static std::string DumpCaps() { return "+\\dump_caps"; }
    // How rigctld frames its answer to a command line made here: the name it echoes, or one bare line.
    static ReplyFraming FramingOf(std::string_view line);

    std::string GetVfo() const { return "+v"; }
    std::string GetSplit() const;
    std::string GetMode() const;
    // The frequency of vfo while current is rigctld's current VFO.
    FrequencyQuery GetFrequency(RigVfo vfo, RigVfo current) const;

    std::string SetVfo(RigVfo vfo) const;
    // Sets the frequency of target while current is rigctld's current VFO; without VFO arguments that
    // means selecting target around the write, which other clients may see between the lines.
    std::vector<std::string> SetFrequency(RigVfo target, RigVfo current, std::int32_t hz) const;
    std::string SetSplit(bool on, RigVfo rx, RigVfo tx) const;
    std::string SetMode(const RigMode& mode, RigVfo current) const;

    // The RF power level, 0 .. 1, of the VFO in use; the answer is one bare line with the level.
    std::string GetPowerLevel() const;
    std::string SetPowerLevel(double level) const;
    // rigctld's conversions between the level and milliwatts for the radio at hz in mode: the answers carry
    // "Power mW" and "Power [0.0..1.0]".
    static std::string PowerToMilliwatts(double level, std::int32_t hz, const RigMode& mode);
    static std::string MilliwattsToPower(std::int32_t milliwatts, std::int32_t hz, const RigMode& mode);

    // rigctld's raw command: W <bytes> <reply end byte | reply length>. The bytes travel inside one
    // space-separated argument of a text line, so anything that would end or split that argument or that
    // rigctld decodes (line breaks, spaces, other control bytes, backslashes, non-ASCII bytes) is refused
    // with RigError rather than sent: no escape exists that rigctld turns back into those bytes.
    static std::string SendRaw(std::string_view command, std::int32_t replyLength, std::string_view replyEnd);

private:
    std::string Name(RigVfo vfo) const { return std::string(VfoName(vfo, naming_)); }
    // "VFOA " in front of the arguments when rigctld wants a VFO argument.
    std::string Target(RigVfo vfo) const;

    bool vfoArguments_;
    VfoNaming naming_;
};

} // namespace tarvex
