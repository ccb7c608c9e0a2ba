#include "rig/rigctld/RigctldCommands.h"

#include "rig/RigError.h"

#include <charconv>
#include <cstdio>
#include <utility>

namespace tarvex {

namespace {

// Longer than any CAT command; well inside what rigctld reads as one argument.
constexpr std::size_t MaxRawCommandLength = 256;

bool CarriesSafely(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value > 0x20 && value < 0x7f && byte != '\\';
}

std::string Hex(char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(byte)));
    return text;
}

// A level with rigctld's six decimals and a point whatever the program's locale.
std::string LevelText(double level) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, level, std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(text, end) : std::string("0.000000");
}

} // namespace

ReplyFraming RigctldCommands::FramingOf(std::string_view line) {
    if (line == CheckVfoMode())
        return {{}, true};
    if (!line.empty() && line.front() == '+')
        line.remove_prefix(1);
    if (!line.empty() && line.front() == '\\')
        return {std::string(line.substr(1, line.find(' ') - 1)), false};
    // The long names of the one-letter commands made here.
    static constexpr std::pair<char, const char*> Names[] = {
        {'f', "get_freq"}, {'F', "set_freq"},      {'v', "get_vfo"},
        {'V', "set_vfo"},  {'s', "get_split_vfo"}, {'S', "set_split_vfo"},
        {'m', "get_mode"}, {'M', "set_mode"},      {'W', "send_cmd_rx"}};
    for (const auto& [letter, name] : Names)
        if (!line.empty() && line.front() == letter && (line.size() == 1 || line[1] == ' '))
            return {name, false, letter == 'W'};
    return {};
}

std::string RigctldCommands::Target(RigVfo vfo) const {
    return vfoArguments_ ? Name(vfo) + " " : std::string();
}

std::string RigctldCommands::GetSplit() const {
    return vfoArguments_ ? "+s currVFO" : "+s";
}

std::string RigctldCommands::GetMode() const {
    return vfoArguments_ ? "+m currVFO" : "+m";
}

FrequencyQuery RigctldCommands::GetFrequency(RigVfo vfo, RigVfo current) const {
    if (vfoArguments_)
        return {"+f " + Name(vfo), "Frequency"};
    if (vfo == current)
        return {"+f", "Frequency"};
    // Without VFO arguments only \get_vfo_info reads another VFO without selecting it; it costs more CAT.
    return {"+\\get_vfo_info " + Name(vfo), "Freq"};
}

std::string RigctldCommands::SetVfo(RigVfo vfo) const {
    return "+V " + Name(vfo);
}

std::vector<std::string> RigctldCommands::SetFrequency(RigVfo target, RigVfo current, std::int32_t hz) const {
    const std::string write = "+F " + Target(target) + std::to_string(hz);
    if (vfoArguments_ || target == current)
        return {write};
    return {SetVfo(target), write, SetVfo(current)};
}

std::string RigctldCommands::SetSplit(bool on, RigVfo rx, RigVfo tx) const {
    return "+S " + Target(rx) + (on ? "1 " : "0 ") + Name(tx);
}

std::string RigctldCommands::SetMode(const RigMode& mode, RigVfo current) const {
    return "+M " + Target(current) + mode.name + " " + std::to_string(mode.passbandHz);
}

std::string RigctldCommands::GetPowerLevel() const {
    return vfoArguments_ ? "+\\get_level currVFO RFPOWER" : "+\\get_level RFPOWER";
}

std::string RigctldCommands::SetPowerLevel(double level) const {
    return (vfoArguments_ ? "+\\set_level currVFO RFPOWER " : "+\\set_level RFPOWER ") + LevelText(level);
}

std::string RigctldCommands::PowerToMilliwatts(double level, std::int32_t hz, const RigMode& mode) {
    return "+\\power2mW " + LevelText(level) + " " + std::to_string(hz) + " " + mode.name;
}

std::string RigctldCommands::MilliwattsToPower(std::int32_t milliwatts, std::int32_t hz,
                                               const RigMode& mode) {
    return "+\\mW2power " + std::to_string(milliwatts) + " " + std::to_string(hz) + " " + mode.name;
}

std::string RigctldCommands::SendRaw(std::string_view command, std::int32_t replyLength,
                                     std::string_view replyEnd) {
    if (command.empty())
        throw RigError("The raw command is empty");
    if (command.size() > MaxRawCommandLength)
        throw RigError("The raw command is longer than " + std::to_string(MaxRawCommandLength) + " bytes");
    for (std::size_t i = 0; i < command.size(); ++i)
        if (!CarriesSafely(command[i]))
            throw RigError("The raw command holds byte " + Hex(command[i]) + " at position " +
                           std::to_string(i) +
                           ", which rigctld cannot pass on (spaces, line breaks, control bytes, backslashes "
                           "and non-ASCII bytes are refused)");

    std::string replyArgument;
    if (!replyEnd.empty()) {
        // A digit would be read as a reply length.
        if (replyEnd.size() != 1 || !CarriesSafely(replyEnd.front()) ||
            (replyEnd.front() >= '0' && replyEnd.front() <= '9'))
            throw RigError("rigctld cannot end a raw reply at \"" + std::string(replyEnd) +
                           "\": the reply end must be one printable byte other than a digit or backslash");
        replyArgument = std::string(replyEnd);
    } else if (replyLength >= 0) {
        replyArgument = std::to_string(replyLength);
    } else {
        throw RigError("The raw reply length " + std::to_string(replyLength) + " is negative");
    }
    return "+W " + std::string(command) + " " + replyArgument;
}

} // namespace tarvex
