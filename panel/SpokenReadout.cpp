#include "panel/SpokenReadout.h"

#include "panel/Readout.h"
#include "rig/ParamCodes.h"

#include <cstdlib>

namespace tarvex {

namespace {

// Which VFOs receive and transmit for a VFO code; neither for a code outside the four.
struct VfoRoles {
    char receive = 0;
    char transmit = 0;
};

VfoRoles RolesOf(std::optional<std::int32_t> vfo) {
    switch (vfo.value_or(0)) {
    case PM_VFOAA:
        return {'A', 'A'};
    case PM_VFOAB:
        return {'A', 'B'};
    case PM_VFOBA:
        return {'B', 'A'};
    case PM_VFOBB:
        return {'B', 'B'};
    default:
        return {};
    }
}

std::string SpeakVfo(char vfo, const VfoRoles& roles, std::optional<std::int32_t> hz, bool linkDown) {
    std::string name = std::string("VFO ") + vfo;
    if (roles.receive == vfo && roles.transmit == vfo)
        name += ", receive and transmit";
    else if (roles.receive == vfo)
        name += ", receive";
    else if (roles.transmit == vfo)
        name += ", transmit";
    if (hz)
        name += ", " + SpokenFrequency(*hz);
    if (linkDown)
        name += ", link down";
    return name;
}

std::string SpeakSplit(const std::optional<SplitReading>& split, bool linkDown) {
    std::string name = !split ? "Split" : split->on ? "Split on" : "Split off";
    if (split && split->on) {
        if (const char transmit = RolesOf(split->vfo).transmit; transmit != 0)
            name += std::string(", transmit VFO ") + transmit;
        name += ", " + SpokenSplitOffset(split->offset);
    }
    if (linkDown)
        name += ", link down";
    return name;
}

// Whole units and up to three decimals without trailing zeros: 1500 / 1000 -> "1.5".
std::string Decimal(std::uint64_t thousandths) {
    std::string text = std::to_string(thousandths / 1000);
    std::string fraction = std::to_string(1000 + thousandths % 1000).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? text : text + "." + fraction;
}

// A size of a step or an offset: "500 Hz", "1.5 kHz".
std::string SpokenSize(std::int64_t hz) {
    const auto magnitude = static_cast<std::uint64_t>(std::llabs(hz));
    return magnitude < 1000 ? std::to_string(magnitude) + " Hz" : Decimal(magnitude) + " kHz";
}

} // namespace

void Remember(ReadoutReading& known, const ReadoutReading& fresh) {
    const auto take = [](auto& old, const auto& value) {
        if (value)
            old = value;
    };
    take(known.freqA, fresh.freqA);
    take(known.freqB, fresh.freqB);
    take(known.vfo, fresh.vfo);
    take(known.split, fresh.split);
}

SpokenReadout SpeakReadout(const ReadoutReading& reading, bool linkDown) {
    const VfoRoles roles = RolesOf(reading.vfo);
    return {SpeakVfo('A', roles, reading.freqA, linkDown), SpeakVfo('B', roles, reading.freqB, linkDown),
            SpeakSplit(reading.split, linkDown)};
}

std::string SpokenFrequency(std::int32_t hz) {
    const std::int64_t tensOfHz = std::int64_t{hz} / 10;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(std::llabs(tensOfHz));
    const auto group = [](std::uint64_t value, int width) {
        std::string digits = std::to_string(value);
        return std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
    };
    return std::string(tensOfHz < 0 ? "-" : "") + std::to_string(magnitude / 100000) + "." +
           group(magnitude / 100 % 1000, 3) + "." + group(magnitude % 100, 2) + " MHz";
}

std::string SpokenSplitOffset(std::int64_t offset) {
    if (IsCrossBand(offset))
        return "cross band";
    if (offset == 0)
        return "0 Hz";
    return (offset < 0 ? "minus " : "plus ") + SpokenSize(offset);
}

std::string PowerButtonName(const std::string& watts) {
    return "Set power to " + watts + " W";
}

std::string StepButtonName(std::int32_t delta) {
    return std::string("Transmit frequency ") + (delta < 0 ? "down " : "up ") + SpokenSize(delta);
}

} // namespace tarvex
