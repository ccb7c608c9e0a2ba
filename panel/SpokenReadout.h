#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarvex {

// The split as a refresh read it: the VFO code read for the offset, and the offset (transmit minus receive).
struct SplitReading {
    bool on = false;
    std::int32_t vfo = 0;
    std::int64_t offset = 0;
};

// The rig state behind the readout, as far as a refresh read it; an unset field was not read.
struct ReadoutReading {
    std::optional<std::int32_t> freqA, freqB;
    std::optional<std::int32_t> vfo; // only one of PM_VFOAA, PM_VFOAB, PM_VFOBA, PM_VFOBB
    std::optional<SplitReading> split;
};

// Replaces in `known` what `fresh` read, keeping the rest: a refresh that failed halfway leaves the older
// values of what it did not get to.
void Remember(ReadoutReading& known, const ReadoutReading& fresh);

// What a screen reader says for the readouts, which show these things by place and colour only.
struct SpokenReadout {
    std::string vfoA;  // "VFO A, receive, 14.074.00 MHz"
    std::string vfoB;  // "VFO B, transmit, 14.075.50 MHz"
    std::string split; // "Split on, transmit VFO B, plus 1.5 kHz", "Split off"
    bool operator==(const SpokenReadout&) const = default;
};

// While the link is down the readouts are dimmed: their names say so.
SpokenReadout SpeakReadout(const ReadoutReading& reading, bool linkDown);

// The frequency as the readout shows it, to tens of Hz, but with all its digits: 14074005 -> "14.074.00 MHz",
// 144300000 -> "144.300.00 MHz".
std::string SpokenFrequency(std::int32_t hz);
// "plus 1.5 kHz", "minus 500 Hz", "0 Hz", "cross band".
std::string SpokenSplitOffset(std::int64_t offset);

// The power button with this wattage: "Set power to 5 W".
std::string PowerButtonName(const std::string& watts);
// The step button that moves by delta Hz: "Transmit frequency down 1 kHz".
std::string StepButtonName(std::int32_t delta);

} // namespace tarvex
