#include "rig/flrig/FlrigPoll.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tarvex {

namespace {

[[noreturn]] void Unreadable(const std::string& method, const XmlRpcValue& value, const char* expected) {
    throw XmlRpcError(method + " answered " + value.Describe() + ", not " + expected);
}

RigVfo ReadVfo(const std::string& method, const XmlRpcValue& value) {
    const std::string* name = value.String();
    if (name && *name == "A")
        return RigVfo::A;
    if (name && *name == "B")
        return RigVfo::B;
    Unreadable(method, value, "A or B");
}

bool ReadSwitch(const std::string& method, const XmlRpcValue& value) {
    if (const bool* flag = value.Boolean())
        return *flag;
    if (const std::int64_t* number = value.Integer(); number && (*number == 0 || *number == 1))
        return *number == 1;
    Unreadable(method, value, "0 or 1");
}

std::vector<std::string> ReadModeTable(const std::string& method, const XmlRpcValue& value) {
    const XmlRpcValue::Array* names = value.ArrayValue();
    if (!names)
        Unreadable(method, value, "a list of modes");
    std::vector<std::string> modes;
    for (const XmlRpcValue& name : *names) {
        if (!name.String())
            Unreadable(method, name, "a mode name");
        modes.push_back(*name.String());
    }
    return modes;
}

std::int32_t ReadMode(const std::string& method, const XmlRpcValue& value,
                      const std::vector<std::string>& modes) {
    const std::string* name = value.String();
    if (!name)
        Unreadable(method, value, "a mode name");
    const auto found = std::find(modes.begin(), modes.end(), *name);
    return found == modes.end() ? 0 : static_cast<std::int32_t>(found - modes.begin() + 1);
}

} // namespace

std::int32_t ReadFrequency(const std::string& method, const XmlRpcValue& value) {
    double hz = -1;
    if (const std::string* text = value.String()) {
        std::uint64_t digits = 0;
        const char* end = text->data() + text->size();
        const auto [stop, error] = std::from_chars(text->data(), end, digits);
        if (!text->empty() && stop == end && error == std::errc())
            hz = static_cast<double>(digits);
        else if (error == std::errc::result_out_of_range && stop == end)
            hz = std::numeric_limits<double>::max();
    } else if (const std::int64_t* number = value.Integer()) {
        hz = static_cast<double>(*number);
    } else if (const double* real = value.Double(); real && *real == std::floor(*real)) {
        hz = *real;
    }
    if (hz < 0)
        Unreadable(method, value, "a frequency in Hz");
    return hz > std::numeric_limits<std::int32_t>::max() ? 0 : static_cast<std::int32_t>(hz);
}

std::int32_t ReadWatts(const std::string& method, const XmlRpcValue& value) {
    const std::int64_t* watts = value.Integer();
    if (!watts || *watts < 0 || *watts > std::numeric_limits<std::int32_t>::max())
        Unreadable(method, value, "whole watts");
    return static_cast<std::int32_t>(*watts);
}

std::vector<std::string> FlrigRound::Methods() const {
    std::vector<std::string> methods;
    if (modeTable)
        methods.emplace_back("rig.get_modes");
    methods.insert(methods.end(), {"rig.get_AB", "rig.get_vfo", "rig.get_mode"});
    if (radio)
        methods.insert(methods.end(),
                       {"rig.get_split", other == RigVfo::A ? "rig.get_vfoA" : "rig.get_vfoB"});
    std::erase_if(methods, [this](const std::string& method) { return resting.contains(method); });
    return methods;
}

XmlRpcValue FlrigRound::Calls() const {
    XmlRpcValue::Array calls;
    for (const std::string& method : Methods())
        calls.push_back(MulticallEntry(method));
    return calls;
}

void FlrigRound::Read(const std::vector<XmlRpcValue>& results, FlrigState& state,
                      std::vector<std::string>& modes, std::map<std::string, std::string>* faults) const {
    const std::vector<std::string> methods = Methods();
    if (results.size() != methods.size())
        throw XmlRpcError("system.multicall gave " + std::to_string(results.size()) + " answers to " +
                          std::to_string(methods.size()) + " calls");
    // What a call answered; nothing when it failed (put into faults) or was not made this round.
    enum class Asked { No, Failed, Answered };
    const auto answer = [&](const std::string& method) -> std::pair<Asked, const XmlRpcValue*> {
        const auto found = std::find(methods.begin(), methods.end(), method);
        if (found == methods.end())
            return {Asked::No, nullptr};
        const XmlRpcValue& result = results[static_cast<std::size_t>(found - methods.begin())];
        if (const std::optional<std::string> fault = MulticallFault(method, result)) {
            if (faults)
                (*faults)[method] = *fault;
            return {Asked::Failed, nullptr};
        }
        return {Asked::Answered, &result};
    };
    FlrigState seen = state;
    std::vector<std::string> table = modes;
    if (const auto [asked, value] = answer("rig.get_modes"); value)
        table = ReadModeTable("rig.get_modes", *value);
    if (const auto [asked, value] = answer("rig.get_AB"); value)
        seen.current = ReadVfo("rig.get_AB", *value);
    std::int32_t& inUse = seen.current == RigVfo::A ? seen.freqA : seen.freqB;
    if (const auto [asked, value] = answer("rig.get_vfo"); value)
        inUse = ReadFrequency("rig.get_vfo", *value);
    else if (asked == Asked::Failed)
        inUse = 0;
    if (const auto [asked, value] = answer("rig.get_mode"); value)
        seen.mode = ReadMode("rig.get_mode", *value, table);
    else if (asked == Asked::Failed)
        seen.mode = 0;
    if (const auto [asked, value] = answer("rig.get_split"); value)
        seen.split = ReadSwitch("rig.get_split", *value);
    else if (asked == Asked::Failed)
        seen.split = false;
    const std::string otherMethod = other == RigVfo::A ? "rig.get_vfoA" : "rig.get_vfoB";
    std::int32_t& otherHz = other == RigVfo::A ? seen.freqA : seen.freqB;
    // When the VFO in use changed within the round, the in-use frequency read is the newer one.
    if (const auto [asked, value] = answer(otherMethod); value) {
        const std::int32_t hz = ReadFrequency(otherMethod, *value);
        if (other != seen.current)
            otherHz = hz;
    } else if (asked == Asked::Failed && other != seen.current) {
        otherHz = 0;
    }
    // Only a round read whole changes what the panel shows.
    state = seen;
    modes = std::move(table);
}

} // namespace tarvex
