#pragma once

#include "rig/RigVariant.h"

#include <cstdint>
#include <memory>

namespace tarvex {

// One rig of the server. Reads return the state the server last saw; writes go to the radio and their
// effect comes back later as ParamsChange. Every member raises RigError when the server reports a failure.
class IRigX {
public:
    virtual ~IRigX() = default;

    virtual std::int32_t FreqA() = 0; // Hz
    virtual void SetFreqA(std::int32_t hz) = 0;
    virtual std::int32_t FreqB() = 0; // Hz
    virtual void SetFreqB(std::int32_t hz) = 0;
    virtual std::int32_t Vfo() = 0; // parameter code
    virtual void SetVfo(std::int32_t code) = 0;
    virtual std::int32_t Split() = 0; // parameter code
    virtual void SetSplit(std::int32_t code) = 0;
    virtual std::int32_t Mode() = 0; // opaque, written back unchanged
    virtual void SetMode(std::int32_t code) = 0;
    // Whether a split code written while VFO B receives may act the other way round, as the rig definitions
    // of some radios make OmniRig do; the split inversion setting applies only then. A server whose split
    // is absolute (rigctld: "split on, transmit on VFO x") says false.
    virtual bool SplitSenseMayFlip() { return true; }

    // Sends raw CAT bytes; the answer arrives later as the CustomReply event.
    // command and replyEnd hold byte arrays; replyLength is the expected answer length in bytes.
    virtual void SendCustomCommand(const RigVariant& command, std::int32_t replyLength,
                                   const RigVariant& replyEnd) = 0;

    // The transmit power through the server's own control, in whole watts, where the server has one
    // (rigctld, flrig); the others raise NoServerPowerError. The reading arrives later as the PowerReply
    // event.
    virtual void ReadPower();
    virtual void WritePower(std::int32_t watts);
};

// The server's engine object.
class IOmniRigX {
public:
    virtual ~IOmniRigX() = default;

    // The first rig; the caller releases it when its operation ends.
    virtual std::shared_ptr<IRigX> Rig1() = 0;
    // The second rig, which only OmniRig has; the others raise RigError.
    virtual std::shared_ptr<IRigX> Rig2();
    // true opens the server's own settings dialog.
    virtual void SetDialogVisible(bool visible) = 0;
};

} // namespace tarvex
