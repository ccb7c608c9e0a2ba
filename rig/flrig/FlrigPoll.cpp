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
    return methods;
}

XmlRpcValue FlrigRound::Calls() const {
    XmlRpcValue::Array calls;
    for (const std::string& method : Methods())
        calls.push_back(MulticallEntry(method));
    return calls;
}

void FlrigRound::Read(const std::vector<XmlRpcValue>& results, FlrigState& state,
                      std::vector<std::string>& modes) const {
    const std::vector<std::string> methods = Methods();
    if (results.size() != methods.size())
        throw XmlRpcError("system.multicall gave " + std::to_string(results.size()) + " answers to " +
                          std::to_string(methods.size()) + " calls");
    FlrigState seen = state;
    std::vector<std::string> table = modes;
    std::size_t i = 0;
    if (modeTable) {
        table = ReadModeTable(methods[i], results[i]);
        ++i;
    }
    seen.current = ReadVfo(methods[i], results[i]);
    ++i;
    (seen.current == RigVfo::A ? seen.freqA : seen.freqB) = ReadFrequency(methods[i], results[i]);
    ++i;
    seen.mode = ReadMode(methods[i], results[i], table);
    ++i;
    if (radio) {
        seen.split = ReadSwitch(methods[i], results[i]);
        ++i;
        const std::int32_t hz = ReadFrequency(methods[i], results[i]);
        // When the VFO in use changed within the round, the in-use frequency read is the newer one.
        if (other != seen.current)
            (other == RigVfo::A ? seen.freqA : seen.freqB) = hz;
    }
    // Only a round read whole changes what the panel shows.
    state = seen;
    modes = std::move(table);
}

} // namespace tarvex
