#pragma once

#include "rig/ServerProvider.h"
#include "settings/RigSettings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvex {

// The rig server the window's rig link connects to, with what the window must know about it.
struct RigServer {
    std::shared_ptr<IRigServerProvider> provider;
    // Shown when the rig link cannot connect.
    std::string unreachableMessage;
    // The popup-menu item that opens the server's own settings.
    std::string settingsCaption;
    // Set for a server whose settings are the window's to edit (rigctld, flrig): connects again with new
    // ones of the same server.
    std::function<void(const RigLinkSettings&)> reconnect;
    // Set for a server that tells whether its link to the radio is up: why it is down, or nothing.
    std::function<std::optional<std::string>()> linkProblem{};
    // Set for a server that tells what the radio does not tell while the link is up, or nothing.
    std::function<std::optional<std::string>()> radioGaps{};
    // Set for a server that can say more about why it is unreachable (the program's own rigctld, flrig).
    std::function<std::string()> unreachableDetail{};
    // OmniRig drives two rigs; the panel follows the one the settings name.
    bool hasSecondRig = false;
};

// The popup-menu item that opens the settings of the server the settings name: "rigctld settings",
// "flrig settings", or "OmniRig settings" for any other.
std::string SettingsCaption(const RigLinkSettings& settings);

// Picks the server named by the settings. onDialogRequested runs when the server's own settings dialog is
// asked for and the server leaves showing it to the window. Raises when the name is not a known server.
using RigServerFactory =
    std::function<RigServer(const RigLinkSettings& settings, std::function<void()> onDialogRequested)>;

// The program's servers: "rigctld", "flrig", and "omnirig" on Windows. With a Model in the settings, the
// rigctld server runs its own rigctld for that radio; it returns at once, and the link comes up when the
// daemon listens.
RigServer MakeRigServer(const RigLinkSettings& settings, std::function<void()> onDialogRequested);

} // namespace tarvex
