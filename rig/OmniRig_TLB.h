#pragma once

#include "rig/RigEventSink.h"
#include "rig/RigInterfaces.h"
#include "rig/ServerProvider.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvex {

class TOmniRigXEventSink;

// The program's one connection to the rig server: finds or starts it, subscribes to its events, dispatches
// them to the attached handlers and hands out the engine interface every rig operation starts from.
class TOmniRigX {
public:
    using TNotifyEvent = std::function<void(TOmniRigX& sender)>;
    using TRigNumberEvent = std::function<void(TOmniRigX& sender, std::int32_t rigNumber)>;
    using TParamsChangeEvent =
        std::function<void(TOmniRigX& sender, std::int32_t rigNumber, std::int32_t params)>;
    using TCustomReplyEvent = std::function<void(TOmniRigX& sender, std::int32_t rigNumber,
                                                 const RigVariant& command, const RigVariant& reply)>;
    using TPowerReplyEvent = std::function<void(TOmniRigX& sender, std::int32_t rigNumber,
                                                const RigVariant& watts, const RigVariant& unread)>;

    static constexpr const char* NotConnectedMessage =
        "DefaultInterface is NULL. Component is not connected to Server. You must call 'Connect' or "
        "'ConnectTo' before this operation";

    explicit TOmniRigX(std::shared_ptr<IRigServerProvider> provider);
    ~TOmniRigX();
    TOmniRigX(const TOmniRigX&) = delete;
    TOmniRigX& operator=(const TOmniRigX&) = delete;

    // Running server first, else a new instance; subscribe; ask for the engine. Raises on failure.
    void Connect();
    // Cancels the subscription and releases the engine.
    void Detach();
    // The engine; connects first when not connected, and raises NotConnectedMessage if that gives nothing.
    std::shared_ptr<IOmniRigX> DefaultInterface();
    // The rig the panel follows, 1 (the default) or 2. Its parameter changes and custom replies are the ones
    // that count; the other rig's are ignored.
    std::int32_t FollowedRig() const { return followedRig_; }
    void FollowRig(std::int32_t rigNumber) { followedRig_ = rigNumber; }
    // DefaultInterface().Rig1(), or Rig2() while following rig 2, fetched afresh for each operation.
    std::shared_ptr<IRigX> Rig();
    // DefaultInterface().Rig1(), whichever rig is followed.
    std::shared_ptr<IRigX> Rig1() { return DefaultInterface()->Rig1(); }

    TNotifyEvent OnVisibleChange;
    TRigNumberEvent OnRigTypeChange;
    TRigNumberEvent OnStatusChange;
    TParamsChangeEvent OnParamsChange;
    TCustomReplyEvent OnCustomReply;
    TPowerReplyEvent OnPowerReply;

private:
    friend class TOmniRigXEventSink;
    // Calls the handler of an event; arguments in declaration order.
    void DispatchEvent(std::int32_t dispId, const std::vector<RigVariant>& args);

    std::shared_ptr<IRigServerProvider> provider_;
    std::shared_ptr<IRigServerObject> server_;
    std::optional<std::uint32_t> cookie_;
    std::shared_ptr<IOmniRigX> defaultInterface_;
    std::shared_ptr<TOmniRigXEventSink> sink_;
    std::int32_t followedRig_ = 1;
};

// Receives the server's events for one TOmniRigX. Once detached from it, it still accepts event calls and
// dispatches nothing.
class TOmniRigXEventSink final : public IRigEventSink {
public:
    explicit TOmniRigXEventSink(TOmniRigX& owner) : owner_(&owner) {}

    void Invoke(std::int32_t dispId, const DispatchArguments& arguments) override;
    void DetachOwner() { owner_ = nullptr; }

    // The arguments in declaration order; named positions honoured.
    static std::vector<RigVariant> InDeclarationOrder(const DispatchArguments& arguments);

private:
    TOmniRigX* owner_;
};

} // namespace tarvex
