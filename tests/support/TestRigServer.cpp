/*
 * Plays a rig server in memory, one object answering as provider, server object, engine and rig.
 * Rig calls go through Record(), which logs first and may then throw, so a write that is made to
 * fail leaves the state as it was. Events go the other way: the Raise functions pack the arguments
 * and hand them to the sinks stored by Advise(). The object must be owned by a shared_ptr, since
 * it hands itself out with shared_from_this().
 */
#include "tests/support/TestRigServer.h"

#include "rig/ParamCodes.h"
#include "rig/RigError.h"

#include <cstdio>
#include <utility>

namespace tarvex::test {

std::string CodeName(std::int32_t code) {
    switch (code) {
    case PM_VFOAA:
        return "PM_VFOAA";
    case PM_VFOAB:
        return "PM_VFOAB";
    case PM_VFOBA:
        return "PM_VFOBA";
    case PM_VFOBB:
        return "PM_VFOBB";
    case PM_VFOA:
        return "PM_VFOA";
    case PM_VFOB:
        return "PM_VFOB";
    case PM_SPLITON:
        return "PM_SPLITON";
    case PM_SPLITOFF:
        return "PM_SPLITOFF";
    default:
        break;
    }
    // "0x", eight hex digits and the terminator take 11 of the 16 bytes; the unsigned cast shows
    // -1 as 0xFFFFFFFF.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(code));
    return text;
}

void TestRigServer::FailOn(std::string call, int occurrence) {
    // Replaces a countdown already set for this text, so occurrences count from this call and not
    // from the start of the log.
    failOn_[std::move(call)] = occurrence;
}

void TestRigServer::FailAtCall(std::size_t index) {
    failAtCall_ = index;
}

void TestRigServer::Record(std::string call) {
    calls.push_back(call);
    // The call is already logged here, so its own index is size() - 1, and a failed call still
    // shows in the log.
    bool fail = failAtCall_ && *failAtCall_ == calls.size() - 1;
    // Counts down on each match and fails only at zero: with 2, the first call leaves 1 and
    // passes, the second throws, the third reaches -1 and passes again.
    if (auto it = failOn_.find(call); it != failOn_.end() && --it->second == 0)
        fail = true;
    if (fail)
        throw RigError("test server: " + call + " failed");
}

std::int32_t TestRigServer::Read(const char* member, std::int32_t value) {
    Record(std::string("get ") + member);
    return value;
}

void TestRigServer::Write(const char* member, const std::string& shown, std::int32_t& field,
                          std::int32_t value) {
    Record(std::string("set ") + member + " " + shown);
    field = value;
}

void TestRigServer::SetVfo(std::int32_t code) {
    // The log holds the requested code, not the resulting one: with split on, PM_VFOA is logged as
    // PM_VFOA but stored as PM_VFOAB.
    Record("set Vfo " + CodeName(code));
    // Selecting a VFO keeps the transmit side of a split on the other one.
    const bool splitOn = split == PM_SPLITON;
    if (code == PM_VFOA)
        vfo = splitOn ? PM_VFOAB : PM_VFOAA;
    else if (code == PM_VFOB)
        vfo = splitOn ? PM_VFOBA : PM_VFOBB;
    else
        vfo = code;
}

void TestRigServer::SendCustomCommand(const RigVariant& command, std::int32_t replyLength,
                                      const RigVariant& replyEnd) {
    Record("SendCustomCommand");
    sentCommands.push_back({command, replyLength, replyEnd});
}

void TestRigServer::ReadPower() {
    Record("ReadPower");
    if (!serverPower)
        IRigX::ReadPower();
}

void TestRigServer::WritePower(std::int32_t watts) {
    Record("WritePower " + std::to_string(watts));
    if (!serverPower)
        IRigX::WritePower(watts);
}

bool TestRigServer::Raise(std::int32_t dispId, const DispatchArguments& arguments) {
    bool handled = true;
    // Copy: a handler may unsubscribe while the event is delivered.
    const auto sinks = sinks_;
    for (const auto& [cookie, sink] : sinks) {
        try {
            sink->Invoke(dispId, arguments);
        } catch (const std::exception& error) {
            // An exception from one sink is kept as text, and the remaining sinks still get the
            // event.
            handlerErrors.emplace_back(error.what());
            handled = false;
        }
    }
    return handled;
}

bool TestRigServer::RaiseStatusChange(std::int32_t rigNumber) {
    return Raise(DISPID_StatusChange, {{RigVariant(rigNumber)}, {}});
}

bool TestRigServer::RaiseParamsChange(std::int32_t rigNumber, std::int32_t params) {
    // Arguments are listed last to first, as in COM's dispatch calls, so the rig number stands at
    // the end.
    return Raise(DISPID_ParamsChange, {{RigVariant(params), RigVariant(rigNumber)}, {}});
}

bool TestRigServer::RaiseCustomReply(std::int32_t rigNumber, const RigVariant& command,
                                     const RigVariant& reply) {
    return Raise(DISPID_CustomReply, {{reply, command, RigVariant(rigNumber)}, {}});
}

bool TestRigServer::RaisePowerReply(std::int32_t rigNumber, std::optional<std::int32_t> watts,
                                    const std::string& unread) {
    return Raise(DISPID_PowerReply, {{RigVariant::ByteArray(unread),
                                      watts ? RigVariant(*watts) : RigVariant(), RigVariant(rigNumber)},
                                     {}});
}

std::shared_ptr<IRigServerObject> TestRigServer::GetActiveObject() {
    providerCalls.emplace_back("GetActiveObject");
    if (!running)
        return nullptr;
    return shared_from_this();
}

std::shared_ptr<IRigServerObject> TestRigServer::CreateInstance() {
    providerCalls.emplace_back("CreateInstance");
    if (!creatable)
        throw RigError("Class not registered");
    // From here on GetActiveObject() finds the server too.
    running = true;
    return shared_from_this();
}

std::optional<std::uint32_t> TestRigServer::Advise(std::shared_ptr<IRigEventSink> sink) {
    providerCalls.emplace_back("Advise");
    if (!hasConnectionPoint)
        return std::nullopt;
    sinks_[nextCookie_] = std::move(sink);
    // Cookies only rise, so the map's last entry is the latest subscription still held, which
    // LatestSink() relies on.
    return nextCookie_++;
}

void TestRigServer::Unadvise(std::uint32_t cookie) {
    providerCalls.emplace_back("Unadvise");
    sinks_.erase(cookie);
}

std::shared_ptr<IOmniRigX> TestRigServer::QueryEngine() {
    providerCalls.emplace_back("QueryEngine");
    if (!providesEngine)
        throw RigError("No such interface supported");
    if (engineIsNull)
        return nullptr;
    return shared_from_this();
}

std::shared_ptr<IRigX> TestRigServer::Rig1() {
    ++rig1Fetches;
    return shared_from_this();
}

std::shared_ptr<IRigX> TestRigServer::Rig2() {
    // A second rig shares the first one's state and log.
    return secondRig ? shared_from_this() : IOmniRigX::Rig2();
}

void TestRigServer::SetDialogVisible(bool visible) {
    dialogVisible = visible;
}

} // namespace tarvex::test
