#pragma once

#include "rig/ServerProvider.h"
#include "settings/RigSettings.h"

#include <functional>
#include <memory>
#include <string>

namespace tarvex {

// The rig server the window's rig link connects to, with what the window must know about it.
struct RigServer {
    std::shared_ptr<IRigServerProvider> provider;
    // Shown when the rig link cannot connect.
    std::string unreachableMessage;
    // The popup-menu item that opens the server's own settings.
    std::string settingsCaption;
    // Set for a server whose settings are the window's to edit (rigctld): connects again with new ones.
    std::function<void(const RigLinkSettings&)> reconnect;
};

// Picks the server named by the settings. onDialogRequested runs when the server's own settings dialog is
// asked for and the server leaves showing it to the window. Raises when the name is not a known server.
using RigServerFactory =
    std::function<RigServer(const RigLinkSettings& settings, std::function<void()> onDialogRequested)>;

// The program's servers: "rigctld", and "omnirig" on Windows.
RigServer MakeRigServer(const RigLinkSettings& settings, std::function<void()> onDialogRequested);

} // namespace tarvex
