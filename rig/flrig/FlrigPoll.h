#pragma once

#include "rig/RigState.h"
#include "rig/flrig/XmlRpc.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tarvex {

// What the polls saw of flrig's radio.
struct FlrigState {
    std::int32_t freqA = 0; // Hz
    std::int32_t freqB = 0;
    RigVfo current = RigVfo::A; // flrig's VFO in use (rig.get_AB)
    bool split = false;         // on: the radio transmits on the other VFO
    std::int32_t mode = 0;      // 1 + the mode's index in flrig's mode table; 0 for a mode not in it

    // As the panel sees it: with split on, the other VFO transmits.
    RigState Seen() const { return {freqA, freqB, current, OtherVfo(current), split, mode}; }

    friend bool operator==(const FlrigState&, const FlrigState&) = default;
};

// The reads of one poll round, made as one system.multicall. Every round reads what flrig answers from
// its own state at once: the VFO in use, its frequency and its mode. A round that also reads what waits
// for the radio adds the split and the other VFO's frequency; the first round on a link also reads the
// mode table. A call that flrig answers with a fault (a method its radio lacks) is that value's failure:
// the value shows as not known yet (a frequency 0, no mode, split off, the VFO in use as it was), and the
// rest of the round stands. A resting call is not made, and its value stays as it is.
struct FlrigRound {
    bool radio = false;
    bool modeTable = false;
    RigVfo other = RigVfo::B; // the VFO whose frequency the radio reads give
    std::set<std::string> resting{};

    std::vector<std::string> Methods() const;
    // The system.multicall parameter for Methods().
    XmlRpcValue Calls() const;
    // Reads the round's results (in Methods() order) over the last state seen and the mode table; each
    // call that failed goes into faults with its reason. Raises XmlRpcError naming the call and what it
    // answered when a value is not what that call gives.
    void Read(const std::vector<XmlRpcValue>& results, FlrigState& state, std::vector<std::string>& modes,
              std::map<std::string, std::string>* faults = nullptr) const;
};

// A frequency answer: flrig gives a string of digits; an integer or a whole double does too. Frequencies
// beyond what the 32-bit Freq properties hold (above 2.1 GHz) read as 0, no frequency, as with rigctld.
// Raises XmlRpcError for anything else.
std::int32_t ReadFrequency(const std::string& method, const XmlRpcValue& value);

// A power answer (rig.get_power): flrig 1.4.7 gives whole watts as an <i4>. Raises XmlRpcError for anything
// else, a negative number included.
std::int32_t ReadWatts(const std::string& method, const XmlRpcValue& value);

} // namespace tarvex
