#include "app/RigServer.h"

#include "rig/RigError.h"
#include "rig/flrig/FlrigServer.h"
#include "rig/rigctld/RigctldProcess.h"
#include "rig/rigctld/RigctldServer.h"

#ifdef _WIN32
#include "rig/com/OmniRigComProvider.h"
#endif

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <utility>

namespace tarvex {

namespace {

bool SameDaemon(const RigLinkSettings& a, const RigLinkSettings& b) {
    return a.Model == b.Model && a.Device == b.Device && a.Baud == b.Baud && a.Port == b.Port &&
           a.Rigctld == b.Rigctld;
}

// What the rig link waits for while the program's own rigctld starts.
std::string Starting(const RigLinkSettings& settings) {
    return "rigctld is starting for radio model " + std::to_string(settings.Model) +
           (settings.Device.empty() ? std::string() : " on " + settings.Device);
}

// The program's own rigctld while the settings name a model. Nothing here waits for a daemon: a new one
// starts once the old one has ended (it may need the port), and the link hears when it listens.
class OwnRigctld : public QObject {
public:
    std::function<void()> onListening;

    // Follows new settings; when that starts a daemon, what the link waits for.
    std::optional<std::string> Follow(const RigLinkSettings& settings) {
        if (SameDaemon(settings, running_) && (process_ || settings.Model == 0))
            return std::nullopt;
        Retire();
        running_ = settings;
        if (settings.Model == 0)
            return std::nullopt;
        if (!retiring_)
            StartDaemon();
        return Starting(settings);
    }

    std::string Problem() const { return process_ ? process_->Problem() : std::string(); }

private:
    void StartDaemon() {
        process_ = std::make_unique<RigctldProcess>(running_);
        connect(process_.get(), &RigctldProcess::Listening, this, [this] {
            if (onListening)
                onListening();
        });
    }

    void Retire() {
        if (!process_)
            return;
        // A daemon still ending from an earlier change is waited for here: rare, and bounded.
        retiring_ = std::move(process_);
        connect(retiring_.get(), &RigctldProcess::Ended, this, [this] {
            // Not from inside the ending daemon's own signal.
            QTimer::singleShot(0, this, [this] {
                retiring_.reset();
                if (running_.Model != 0 && !process_)
                    StartDaemon();
            });
        });
        retiring_->Stop();
    }

    RigLinkSettings running_;
    std::unique_ptr<RigctldProcess> process_;
    std::unique_ptr<RigctldProcess> retiring_;
};

RigServer MakeRigctldServer(const RigLinkSettings& settings, std::function<void()> onDialogRequested) {
    auto daemon = std::make_shared<OwnRigctld>();
    const std::optional<std::string> starting = daemon->Follow(settings);
    const RigLinkSettings connection = ConnectionSettings(settings);
    auto rigctld = std::make_shared<RigctldServerProvider>(connection);
    if (starting)
        rigctld->StartWhenListening(*starting);
    daemon->onListening = [weak = std::weak_ptr(rigctld)] {
        if (const auto provider = weak.lock())
            provider->DaemonListening();
    };
    rigctld->OnDialogRequested = std::move(onDialogRequested);
    // The server holds the daemon through this, so the daemon ends with the server.
    rigctld->DescribeDaemon = [daemon] { return daemon->Problem(); };
    RigServer server{rigctld, RigctldServerProvider::NotReachableMessage(connection),
                     SettingsCaption(settings), [rigctld, daemon](const RigLinkSettings& edited) {
                         rigctld->Reconnect(ConnectionSettings(edited), daemon->Follow(edited));
                     }};
    server.linkProblem = [rigctld] { return rigctld->LinkProblem(); };
    server.radioGaps = [rigctld] { return rigctld->RadioGaps(); };
    server.unreachableDetail = [daemon] { return daemon->Problem(); };
    return server;
}

RigServer MakeFlrigServer(const RigLinkSettings& settings, std::function<void()> onDialogRequested) {
    auto flrig = std::make_shared<FlrigServerProvider>(settings);
    flrig->OnDialogRequested = std::move(onDialogRequested);
    RigServer server{flrig, FlrigServerProvider::NotReachableMessage(settings), SettingsCaption(settings),
                     [flrig](const RigLinkSettings& edited) { flrig->Reconnect(edited); }};
    server.linkProblem = [flrig] { return flrig->LinkProblem(); };
    server.radioGaps = [flrig] { return flrig->RadioGaps(); };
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
        RigServer server{std::make_shared<OmniRigComProvider>(),
                         "OmniRig is not installed",
                         SettingsCaption(settings),
                         {}};
        server.hasSecondRig = true;
        return server;
    }
#endif
    throw RigError("The rig server \"" + settings.Server + "\" named in the settings file is not known");
}

} // namespace tarvex
