#include "rig/LinkServer.h"

#include <utility>

namespace tarvex {

std::optional<std::uint32_t> LinkServer::Advise(std::shared_ptr<IRigEventSink> sink) {
    return sinks_.Advise(std::move(sink));
}

void LinkServer::Unadvise(std::uint32_t cookie) {
    sinks_.Unadvise(cookie);
}

std::shared_ptr<IOmniRigX> LinkServer::QueryEngine() {
    return std::shared_ptr<IOmniRigX>(shared_from_this(), static_cast<IOmniRigX*>(this));
}

std::shared_ptr<IRigX> LinkServer::Rig1() {
    return std::shared_ptr<IRigX>(shared_from_this(), static_cast<IRigX*>(this));
}

void LinkServer::SetDialogVisible(bool visible) {
    if (visible && OnDialogRequested)
        OnDialogRequested();
}

void LinkServer::Raise(std::int32_t dispId, std::vector<RigVariant> arguments) {
    const auto keepAlive = weak_from_this().lock(); // a handler may drop the last other reference
    if (!keepAlive)
        return;
    sinks_.Raise(dispId, std::move(arguments));
}

} // namespace tarvex
