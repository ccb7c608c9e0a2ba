#include "app/RigServer.h"

#include "rig/RigError.h"
#include "rig/rigctld/RigctldServer.h"

#ifdef _WIN32
#include "rig/com/OmniRigComProvider.h"
#endif

#include <utility>

namespace tarvex {

RigServer MakeRigServer(const RigLinkSettings& settings, std::function<void()> onDialogRequested) {
    if (settings.Server == "rigctld") {
        auto rigctld = std::make_shared<RigctldServerProvider>(settings);
        rigctld->OnDialogRequested = std::move(onDialogRequested);
        return {rigctld, RigctldServerProvider::NotReachableMessage(settings), "rigctld settings",
                [rigctld](const RigLinkSettings& edited) { rigctld->Reconnect(edited); }};
    }
#ifdef _WIN32
    if (settings.Server == "omnirig")
        return {std::make_shared<OmniRigComProvider>(), "OmniRig is not installed", "OmniRig settings", {}};
#endif
    throw RigError("The rig server \"" + settings.Server + "\" named in the settings file is not known");
}

} // namespace tarvex
