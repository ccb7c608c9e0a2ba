#include "rig/rigctld/RigctldCacheLimit.h"

#include "rig/rigctld/RigctldCommands.h"
#include "rig/rigctld/RigctldLink.h"

#include <cstdlib>
#include <string>

namespace tarvex {

void RigctldCacheLimit::Apply(RigctldLink& link, int limitMs, bool ownDaemon) {
    limitMs_ = limitMs;
    held_ = false;
    link.Send(RigctldCommands::GetCache(), [this, &link, limitMs, ownDaemon](const RigctldReply& reply) {
        const std::optional<std::string> text = reply.Value("Timeout (msecs)");
        char* end = nullptr;
        const long timeoutMs = text ? std::strtol(text->c_str(), &end, 10) : 0;
        if (!reply.Ok() || !text || end == text->c_str())
            return;
        if (!found_)
            found_ = static_cast<int>(timeoutMs);
        if (ownDaemon && timeoutMs > limitMs) {
            lowered_ = true;
            link.Send(RigctldCommands::SetCache(limitMs), [](const RigctldReply&) {});
        }
    });
}

void RigctldCacheLimit::Hold(RigctldLink& link) {
    if (held_ || !found_ || !link.IsOpen())
        return;
    held_ = true;
    link.Send(
        RigctldCommands::SetCache(HoldMs), [](const RigctldReply&) {}, RigctldLink::Kind::Write);
}

void RigctldCacheLimit::Release(RigctldLink& link) {
    if (!held_ || !link.IsOpen())
        return;
    held_ = false;
    link.Send(
        RigctldCommands::SetCache(Applied()), [](const RigctldReply&) {}, RigctldLink::Kind::Write);
}

bool RigctldCacheLimit::Restore(RigctldLink& link, std::function<void()> done) {
    if (!(lowered_ || held_) || !found_ || !link.IsOpen()) {
        Forget();
        if (done)
            done();
        return false;
    }
    link.Send(RigctldCommands::SetCache(*found_), [done = std::move(done)](const RigctldReply&) {
        if (done)
            done();
    });
    Forget();
    return true;
}

} // namespace tarvex
