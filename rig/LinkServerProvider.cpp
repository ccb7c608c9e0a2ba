#include "rig/LinkServerProvider.h"

#include <utility>

namespace tarvex {

LinkServerProvider::LinkServerProvider(RigLinkSettings settings) : settings_(std::move(settings)) {}

LinkServerProvider::~LinkServerProvider() {
    // The server may outlive the provider in the hands of TOmniRigX; it must not call back into it.
    if (server_)
        server_->OnDialogRequested = nullptr;
}

std::shared_ptr<IRigServerObject> LinkServerProvider::GetActiveObject() {
    return server_;
}

std::optional<std::string> LinkServerProvider::LinkProblem() const {
    if (!server_)
        return NotReachable();
    return server_->LinkProblem();
}

std::optional<std::string> LinkServerProvider::RadioGaps() const {
    return server_ ? server_->RadioGaps() : std::nullopt;
}

void LinkServerProvider::Adopt(std::shared_ptr<LinkServer> server) {
    server->OnDialogRequested = [this] {
        if (OnDialogRequested)
            OnDialogRequested();
    };
    server_ = std::move(server);
}

} // namespace tarvex
