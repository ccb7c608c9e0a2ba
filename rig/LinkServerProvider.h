#pragma once

#include "rig/LinkServer.h"
#include "rig/RigLinkSettings.h"
#include "rig/ServerProvider.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvex {

// Where TOmniRigX finds a link server: one per program, owning the one server object.
class LinkServerProvider : public IRigServerProvider {
public:
    ~LinkServerProvider() override;
    LinkServerProvider(const LinkServerProvider&) = delete;
    LinkServerProvider& operator=(const LinkServerProvider&) = delete;

    // The already-connected server, or nullptr.
    std::shared_ptr<IRigServerObject> GetActiveObject() override;
    // Why the link to the radio is down, or nothing while it is up.
    std::optional<std::string> LinkProblem() const;
    // What the radio does not tell while the link is up, or nothing.
    std::optional<std::string> RadioGaps() const;

    // SetDialogVisible(true) on the engine calls it.
    std::function<void()> OnDialogRequested;

protected:
    explicit LinkServerProvider(RigLinkSettings settings);

    // From now on the program's server; its requests for the settings dialog come through this provider.
    void Adopt(std::shared_ptr<LinkServer> server);
    // The problem shown while no server has been created.
    virtual std::string NotReachable() const = 0;
    template <class Server> Server* Adopted() const { return static_cast<Server*>(server_.get()); }

    RigLinkSettings settings_;

private:
    std::shared_ptr<LinkServer> server_;
};

} // namespace tarvex
