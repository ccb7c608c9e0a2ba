#include "rig/OmniRig_TLB.h"

#include "rig/ParamCodes.h"
#include "rig/RigError.h"

#include <string>
#include <utility>

namespace tarvex {

namespace {

const RigVariant& Argument(const std::vector<RigVariant>& args, std::size_t index) {
    if (index >= args.size())
        throw RigError("Event argument " + std::to_string(index) + " is missing");
    return args[index];
}

constexpr const char* NoServerPowerMessage =
    "This rig server has no power control of its own: choose the raw CAT commands in Settings";

} // namespace

void IRigX::ReadPower() {
    throw NoServerPowerError(NoServerPowerMessage);
}

void IRigX::WritePower(std::int32_t) {
    throw NoServerPowerError(NoServerPowerMessage);
}

std::shared_ptr<IRigX> IOmniRigX::Rig2() {
    throw RigError("This rig server has no second rig");
}

TOmniRigX::TOmniRigX(std::shared_ptr<IRigServerProvider> provider)
    : provider_(std::move(provider)), sink_(std::make_shared<TOmniRigXEventSink>(*this)) {}

TOmniRigX::~TOmniRigX() {
    try {
        Detach();
    } catch (...) {
        // The server may already be gone; there is nobody left to tell.
    }
    sink_->DetachOwner();
}

void TOmniRigX::Connect() {
    if (defaultInterface_)
        return;

    auto server = provider_->GetActiveObject();
    if (!server)
        server = provider_->CreateInstance();
    if (!server)
        throw RigError("The rig server could not be created");

    // A second attempt after a failed engine query must not leave the first subscription delivering every
    // event a second time.
    if (server_ && cookie_)
        server_->Unadvise(*std::exchange(cookie_, std::nullopt));
    server_ = server;
    cookie_ = server_->Advise(sink_);
    defaultInterface_ = server_->QueryEngine();
}

std::shared_ptr<IRigX> TOmniRigX::Rig() {
    return followedRig_ == 2 ? DefaultInterface()->Rig2() : DefaultInterface()->Rig1();
}

void TOmniRigX::Detach() {
    if (!defaultInterface_)
        return;
    if (server_ && cookie_)
        server_->Unadvise(*std::exchange(cookie_, std::nullopt));
    defaultInterface_.reset();
    server_.reset();
}

std::shared_ptr<IOmniRigX> TOmniRigX::DefaultInterface() {
    if (!defaultInterface_)
        Connect();
    if (!defaultInterface_)
        throw RigError(NotConnectedMessage);
    return defaultInterface_;
}

void TOmniRigX::DispatchEvent(std::int32_t dispId, const std::vector<RigVariant>& args) {
    switch (dispId) {
    case DISPID_VisibleChange:
        if (OnVisibleChange)
            OnVisibleChange(*this);
        break;
    case DISPID_RigTypeChange:
        if (OnRigTypeChange)
            OnRigTypeChange(*this, Argument(args, 0).ToInt());
        break;
    case DISPID_StatusChange:
        if (OnStatusChange)
            OnStatusChange(*this, Argument(args, 0).ToInt());
        break;
    case DISPID_ParamsChange:
        if (OnParamsChange)
            OnParamsChange(*this, Argument(args, 0).ToInt(), Argument(args, 1).ToInt());
        break;
    case DISPID_CustomReply:
        if (OnCustomReply)
            OnCustomReply(*this, Argument(args, 0).ToInt(), Argument(args, 1), Argument(args, 2));
        break;
    case DISPID_PowerReply:
        if (OnPowerReply)
            OnPowerReply(*this, Argument(args, 0).ToInt(), Argument(args, 1), Argument(args, 2));
        break;
    default:
        break;
    }
}

std::vector<RigVariant> TOmniRigXEventSink::InDeclarationOrder(const DispatchArguments& arguments) {
    const auto& args = arguments.args;
    std::vector<RigVariant> ordered(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::size_t position = i < arguments.namedArgIds.size()
                                         ? static_cast<std::size_t>(arguments.namedArgIds[i])
                                         : args.size() - 1 - i;
        if (position >= args.size())
            throw RigError("Event argument position " + std::to_string(arguments.namedArgIds[i]) +
                           " is out of range");
        ordered[position] = args[i];
    }
    return ordered;
}

void TOmniRigXEventSink::Invoke(std::int32_t dispId, const DispatchArguments& arguments) {
    if (!owner_)
        return;
    // A handler's error leaves here on purpose; the server that raised the event catches it.
    owner_->DispatchEvent(dispId, InDeclarationOrder(arguments));
}

} // namespace tarvex
