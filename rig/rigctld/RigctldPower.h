#pragma once

#include "rig/rigctld/RigStateCodes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarvex {

class RigctldCommands;
class RigctldLink;

// The transmit power through rigctld's own level control, in whole watts: the RF power level (0 .. 1) of
// the VFO in use, turned into milliwatts and back by rigctld itself for the frequency and mode the radio
// transmits on (\power2mW, \mW2power), so that the panel needs no table of radios' power ranges.
//
// Where reading the level changes the radio, it is never read. Hamlib's Kenwood back end (model numbers
// 2000 .. 2999: Kenwood, and the Elecraft, FlexRadio and other radios it drives) learns the power range by
// setting the radio to its lowest and then its highest power (PC000; PC255;): on every read in Hamlib 4.5,
// on the first read and after each change of mode from 4.6 on. Which back end drives the radio is learned
// from \dump_caps at the first read of each connection: it costs no CAT command, but its reply is some 10 kB,
// which a panel on raw CAT power need not wait for on a slow network.
class RigctldPower {
public:
    // Where the radio transmits: what rigctld converts the power for.
    struct Transmitting {
        std::int32_t hz = 0;
        RigMode mode;
    };
    // The watts read, or nothing when rigctld could not tell.
    using ReadHandler = std::function<void(std::optional<std::int32_t> watts)>;
    // An answer that does not fit its request: the connection cannot be trusted any more.
    using FailureHandler = std::function<void(const std::string& reason)>;

    // A new connection, perhaps to another rigctld: the model is asked again at the next read.
    void Forget() { caps_ = Caps::NotAsked; }
    // Why the power is not read through this rigctld, or nothing when it is (or rigctld has not said yet).
    std::optional<std::string> Unread() const;

    // Reads the level and has rigctld turn it into watts; nothing before rigctld said which model it drives
    // (the first read asks it).
    void Read(RigctldLink& link, const RigctldCommands& commands, const Transmitting& at, ReadHandler onRead,
              FailureHandler onFailure);
    // Has rigctld turn the watts into a level and sets that; a set that rigctld refuses changes nothing.
    void Write(RigctldLink& link, const RigctldCommands& commands, const Transmitting& at, std::int32_t watts,
               FailureHandler onFailure) const;

private:
    enum class Caps { NotAsked, Asked, Model, Unknown };

    void Learn(RigctldLink& link);

    Caps caps_ = Caps::NotAsked;
    int model_ = 0;
};

} // namespace tarvex
