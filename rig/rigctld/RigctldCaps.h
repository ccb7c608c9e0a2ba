#pragma once

#include "rig/HamlibFamilies.h"
#include "rig/rigctld/RigctldNames.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

class RigctldLink;
struct RigctldReply;

// What rigctld says of the radio it drives (\dump_caps), and what that means for the panel's reads: the one
// place where radios and Hamlib releases differ for the rigctld server. It is asked once per connection,
// when a read first depends on it: the answer costs no CAT command but is some 10 kB, which a panel that does
// not need it should not wait for on a slow network.
class RigctldCaps {
public:
    // A new connection, perhaps to another rigctld: asked again when next needed.
    void Forget() {
        state_ = State::NotAsked;
        naming_ = VfoNaming::AB;
        namedInUse_ = false;
    }
    // Asks rigctld unless it has been asked on this connection.
    void Ask(RigctldLink& link);
    // The answer is in, or rigctld refused to give it.
    bool Answered() const { return state_ == State::Known || state_ == State::Unknown; }
    // rigctld did not say which model it drives.
    bool Unknown() const { return state_ == State::Unknown; }

    // The family of the radio rigctld drives, or nullptr while it has not said or for a family not known.
    const HamlibFamily* Family() const;
    // Reading the RF power level sets the radio's power, as the family of the radio rigctld drives says.
    bool PowerReadSetsRadio() const {
        const HamlibFamily* family = Family();
        return family != nullptr && family->powerReadSetsRadio;
    }
    // \get_vfo_info reads vfo while the other VFO is in use without selecting vfo at the radio. Hamlib reads
    // a VFO's frequency and, for VFO A every time and for VFO B only the first time, its mode; what the
    // radio cannot be asked about a VFO not in use, Hamlib reads by selecting that VFO and back. Until
    // rigctld has said, only VFO B counts as readable: its read costs at most Hamlib's one first selection.
    bool ReadsUnselected(RigVfo vfo) const;

    // How rigctld names the radio's VFOs: as in its last answer that named the VFO in use, else as its VFO
    // list in \dump_caps does, else "VFOA" and "VFOB". Hamlib turns "VFOB" into "Sub" for most radios
    // with two receivers, not for all, and not in every command.
    VfoNaming Naming() const { return naming_; }
    // rigctld named the VFO in use.
    void TakeVfoName(std::string_view name);

    // Takes \dump_caps's answer. Hamlib 4.6 and later list what the radio can target ("Targetable features:
    // FREQ MODE"); 4.5 says only whether it can target anything ("Has targetable VFO: Y"), which in its back
    // ends always includes the frequency.
    void Take(const RigctldReply& reply);

private:
    enum class State { NotAsked, Asked, Known, Unknown };

    State state_ = State::NotAsked;
    VfoNaming naming_ = VfoNaming::AB;
    bool namedInUse_ = false; // naming_ is from an answer that named the VFO in use
    int model_ = 0;
    bool frequency_ = false;
    bool mode_ = false;
};

} // namespace tarvex
