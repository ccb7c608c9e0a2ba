#include "app/RigServer.h"

#include "rig/RigError.h"
#include "rig/flrig/FlrigServer.h"
#include "rig/rigctld/RigctldProcess.h"
#include "rig/rigctld/RigctldServer.h"

#ifdef _WIN32
#include "rig/com/OmniRigComProvider.h"
#endif

#include <utility>

namespace tarvex {

namespace {

// How long start-up and a reconnect wait for the own rigctld to listen. It listens only once it has tried
// to open the radio: about 6 s for a radio that is off (measured with Hamlib 4.5's FT-991 back end).
constexpr int OwnRigctldStartMs = 12000;

bool SameDaemon(const RigLinkSettings& a, const RigLinkSettings& b) {
    return a.Model == b.Model && a.Device == b.Device && a.Baud == b.Baud && a.Port == b.Port;
}

// The program's own rigctld while the settings name a model.
class OwnRigctld {
public:
    void Follow(const RigLinkSettings& settings) {
        if (process_ && SameDaemon(settings, running_))
            return;
        // The old daemon goes first: the new one may need its port.
        process_.reset();
        running_ = settings;
        if (settings.Model == 0)
            return;
        process_ = std::make_unique<RigctldProcess>(settings);
        process_->WaitUntilListening(OwnRigctldStartMs);
    }

    std::string Problem() const { return process_ ? process_->Problem() : std::string(); }

private:
    RigLinkSettings running_;
    std::unique_ptr<RigctldProcess> process_;
};

RigServer MakeRigctldServer(const RigLinkSettings& settings, std::function<void()> onDialogRequested) {
    auto daemon = std::make_shared<OwnRigctld>();
    daemon->Follow(settings);
    const RigLinkSettings connection = ConnectionSettings(settings);
    auto rigctld = std::make_shared<RigctldServerProvider>(connection);
    rigctld->OnDialogRequested = std::move(onDialogRequested);
    // The server holds the daemon through this, so the daemon ends with the server.
    rigctld->DescribeDaemon = [daemon] { return daemon->Problem(); };
    RigServer server{rigctld, RigctldServerProvider::NotReachableMessage(connection),
                     SettingsCaption(settings), [rigctld, daemon](const RigLinkSettings& edited) {
                         daemon->Follow(edited);
                         rigctld->Reconnect(ConnectionSettings(edited));
                     }};
    server.linkProblem = [rigctld] { return rigctld->LinkProblem(); };
    server.unreachableDetail = [daemon] { return daemon->Problem(); };
    return server;
}

RigServer MakeFlrigServer(const RigLinkSettings& settings, std::function<void()> onDialogRequested) {
    auto flrig = std::make_shared<FlrigServerProvider>(settings);
    flrig->OnDialogRequested = std::move(onDialogRequested);
    RigServer server{flrig, FlrigServerProvider::NotReachableMessage(settings), SettingsCaption(settings),
                     [flrig](const RigLinkSettings& edited) { flrig->Reconnect(edited); }};
    server.linkProblem = [flrig] { return flrig->LinkProblem(); };
    server.unreachableDetail = [flrig] { return flrig->StartProblem(); };
    return server;
}

} // namespace

std::string SettingsCaption(const RigLinkSettings& settings) {
    if (settings.Server == "rigctld" || settings.Server == "flrig")
        return settings.Server + " settings";
    return "OmniRig settings";
}

RigServer MakeRigServer(const RigLinkSettings& settings, std::function<void()> onDialogRequested) {
    if (settings.Server == "rigctld")
        return MakeRigctldServer(settings, std::move(onDialogRequested));
    if (settings.Server == "flrig")
        return MakeFlrigServer(settings, std::move(onDialogRequested));
#ifdef _WIN32
    if (settings.Server == "omnirig") {
        RigServer server{
            std::make_shared<OmniRigComProvider>(), "OmniRig is not installed", SettingsCaption(settings), {}};
        server.hasSecondRig = true;
        return server;
    }
#endif
    throw RigError("The rig server \"" + settings.Server + "\" named in the settings file is not known");
}

} // namespace tarvex
