#include "rig/rigctld/RigctldCaps.h"

#include "rig/rigctld/RigctldCommands.h"
#include "rig/rigctld/RigctldLink.h"

#include <charconv>
#include <sstream>

namespace tarvex {

namespace {

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0)
        return std::nullopt;
    return value;
}

// The naming of the first name in the VFO list that stands for VFO B: rigctld lists "Sub Main MEM" for a
// radio with two receivers, "VFOA VFOB MEM" for most others.
std::optional<VfoNaming> ListedNaming(const std::string& names) {
    std::istringstream in(names);
    for (std::string listed; in >> listed;)
        if (ParseVfoName(listed) == RigVfo::B)
            return NamingOf(listed);
    return std::nullopt;
}

bool Lists(const std::string& words, std::string_view word) {
    std::istringstream in(words);
    for (std::string listed; in >> listed;)
        if (listed == word)
            return true;
    return false;
}

} // namespace

void RigctldCaps::Ask(RigctldLink& link) {
    if (state_ != State::NotAsked)
        return;
    state_ = State::Asked;
    link.Send(RigctldCommands::DumpCaps(), [this](const RigctldReply& reply) { Take(reply); });
}

void RigctldCaps::TakeVfoName(std::string_view name) {
    if (const std::optional<VfoNaming> naming = NamingOf(name)) {
        naming_ = *naming;
        namedInUse_ = true;
    }
}

void RigctldCaps::Take(const RigctldReply& reply) {
    const std::optional<int> model =
        reply.Ok() ? WholeNumber(reply.Value("Caps dump for model").value_or("")) : std::nullopt;
    state_ = model ? State::Known : State::Unknown;
    model_ = model.value_or(0);
    if (const std::optional<std::string> features = reply.Value("Targetable features")) {
        frequency_ = Lists(*features, "FREQ");
        mode_ = Lists(*features, "MODE");
    } else {
        frequency_ = reply.Value("Has targetable VFO") == "Y";
        mode_ = false;
    }
    if (const std::optional<VfoNaming> listed = ListedNaming(reply.Value("VFO list").value_or(""));
        listed && !namedInUse_)
        naming_ = *listed;
}

const HamlibFamily* RigctldCaps::Family() const {
    return state_ == State::Known ? FamilyOfModel(model_) : nullptr;
}

bool RigctldCaps::ReadsUnselected(RigVfo vfo) const {
    if (state_ != State::Known)
        return vfo == RigVfo::B;
    return frequency_ && (vfo == RigVfo::B || mode_);
}

} // namespace tarvex
