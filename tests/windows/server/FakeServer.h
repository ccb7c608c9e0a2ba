#pragma once

// The fake OmniRig process: one simulated radio, the subscribed event sinks, and the window whose timers
// raise the events on the server's own thread, later than the change that causes them, as OmniRig does.

#include "tests/windows/fakecom/EventSinks.h"
#include "tests/windows/server/SimulatedRig.h"

#include <deque>
#include <oaidl.h>
#include <string>
#include <utility>
#include <vector>

namespace tarvex::test::fake {

class FakeServer {
public:
    explicit FakeServer(ITypeLib& typeLib);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    SimulatedRig& Rig() { return rig_; }
    HWND Window() const { return window_; }
    // Type information for an interface of the type library; owned by the server.
    ITypeInfo* TypeInfo(REFIID iid);

    EventSinks& Sinks() { return sinks_; }

    // The radio's state changed: ParamsChange follows shortly.
    void ParamsChanged();
    // The radio answered a raw command: CustomReply follows shortly.
    void Answer(std::string command, std::string reply);

    // A test command from the control pipe, answered with one line: "ok", a value, or "error: ...".
    std::string Execute(const std::string& line);

    // Runs the message loop until "quit".
    void Run();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RaisePending();
    void Raise(DISPID id, std::vector<VARIANT>& args);

    ITypeLib* typeLib_;
    std::vector<std::pair<IID, ITypeInfo*>> typeInfos_;
    SimulatedRig rig_;
    HWND window_ = nullptr;
    EventSinks sinks_;
    bool paramsPending_ = false;
    bool statusPending_ = false;
    std::deque<std::pair<std::string, std::string>> replies_;
    bool raising_ = false;
};

// The engine object, one for the whole server; the reference is the caller's.
IUnknown* CreateEngine(FakeServer& server);

} // namespace tarvex::test::fake
