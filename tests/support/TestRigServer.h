#pragma once

#include "rig/ServerProvider.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvex::test {

// The name of a parameter code ("PM_VFOB"), or its value in hex for codes outside the table.
std::string CodeName(std::int32_t code);

// An in-memory rig server: provider, server object, engine and rig 1 in one. It records every rig read and
// write in order, can be told to fail a chosen call, and raises events the way a server does: it catches
// what the handler raises and keeps the message.
class TestRigServer final : public IRigServerProvider,
                            public IRigServerObject,
                            public IOmniRigX,
                            public IRigX,
                            public std::enable_shared_from_this<TestRigServer> {
public:
    struct SentCommand {
        RigVariant command;
        std::int32_t replyLength = 0;
        RigVariant replyEnd;
    };

    // The rig's state; reads answer from it and writes change it.
    std::int32_t freqA = 14074000;
    std::int32_t freqB = 14074000;
    std::int32_t vfo = 0x80;      // PM_VFOAA
    std::int32_t split = 0x10000; // PM_SPLITOFF
    std::int32_t mode = 0x800000; // opaque

    // What the system can find.
    bool running = false;  // GetActiveObject finds it
    bool creatable = true; // CreateInstance succeeds
    bool hasConnectionPoint = true;
    bool providesEngine = true; // QueryEngine gives the engine (false: raises)
    bool engineIsNull = false;  // QueryEngine gives nothing at all
    bool secondRig = false;     // Rig2 gives this same rig; else the server has no second rig
    bool serverPower = false;   // ReadPower and WritePower are taken; else the server has no power control

    // Every rig member call in order: "get FreqA", "set Vfo PM_VFOB", "set FreqB 14075000",
    // "SendCustomCommand". Engine calls are counted apart.
    std::vector<std::string> calls;
    std::vector<SentCommand> sentCommands;
    std::vector<std::string> handlerErrors;
    std::vector<std::string> providerCalls; // "GetActiveObject", "CreateInstance", "Advise", "Unadvise", ...
    int rig1Fetches = 0;
    std::optional<bool> dialogVisible;

    // Makes the call with this log text fail (the n-th time it is made, counting from 1).
    void FailOn(std::string call, int occurrence = 1);
    // Makes the call at this position of `calls` fail (0 is the first call).
    void FailAtCall(std::size_t index);

    std::size_t SubscriberCount() const { return sinks_.size(); }
    // The sink of the latest subscription still held; nullptr when there is none.
    std::shared_ptr<IRigEventSink> LatestSink() const {
        return sinks_.empty() ? nullptr : sinks_.rbegin()->second;
    }

    // Raising events on every subscribed sink. Each returns false when a handler raised.
    bool Raise(std::int32_t dispId, const DispatchArguments& arguments);
    bool RaiseStatusChange(std::int32_t rigNumber);
    bool RaiseParamsChange(std::int32_t rigNumber, std::int32_t params);
    bool RaiseCustomReply(std::int32_t rigNumber, const RigVariant& command, const RigVariant& reply);
    // The answer to ReadPower: the watts, or nothing for a failed read; unread says why the server does not
    // read the power.
    bool RaisePowerReply(std::int32_t rigNumber, std::optional<std::int32_t> watts,
                         const std::string& unread = {});

    // IRigServerProvider
    std::shared_ptr<IRigServerObject> GetActiveObject() override;
    std::shared_ptr<IRigServerObject> CreateInstance() override;
    // IRigServerObject
    std::optional<std::uint32_t> Advise(std::shared_ptr<IRigEventSink> sink) override;
    void Unadvise(std::uint32_t cookie) override;
    std::shared_ptr<IOmniRigX> QueryEngine() override;
    // IOmniRigX
    std::shared_ptr<IRigX> Rig1() override;
    std::shared_ptr<IRigX> Rig2() override;
    void SetDialogVisible(bool visible) override;
    // IRigX
    std::int32_t FreqA() override { return Read("FreqA", freqA); }
    void SetFreqA(std::int32_t hz) override { Write("FreqA", std::to_string(hz), freqA, hz); }
    std::int32_t FreqB() override { return Read("FreqB", freqB); }
    void SetFreqB(std::int32_t hz) override { Write("FreqB", std::to_string(hz), freqB, hz); }
    std::int32_t Vfo() override { return Read("Vfo", vfo); }
    void SetVfo(std::int32_t code) override;
    std::int32_t Split() override { return Read("Split", split); }
    void SetSplit(std::int32_t code) override { Write("Split", CodeName(code), split, code); }
    std::int32_t Mode() override { return Read("Mode", mode); }
    void SetMode(std::int32_t code) override { Write("Mode", std::to_string(code), mode, code); }
    void SendCustomCommand(const RigVariant& command, std::int32_t replyLength,
                           const RigVariant& replyEnd) override;
    // Logged as "ReadPower" and "WritePower 5".
    void ReadPower() override;
    void WritePower(std::int32_t watts) override;

private:
    void Record(std::string call);
    std::int32_t Read(const char* member, std::int32_t value);
    void Write(const char* member, const std::string& shown, std::int32_t& field, std::int32_t value);

    std::map<std::uint32_t, std::shared_ptr<IRigEventSink>> sinks_;
    std::uint32_t nextCookie_ = 1;
    std::map<std::string, int> failOn_;
    std::optional<std::size_t> failAtCall_;
};

} // namespace tarvex::test
