#pragma once

// The fake OmniRig process: two simulated radios (Rig1 and Rig2), the subscribed event sinks, and the window
// whose timers raise the events on the server's own thread, later than the change that causes them, as
// OmniRig does.

#include "tests/windows/fakecom/EventSinks.h"
#include "tests/windows/server/SimulatedRig.h"

#include <array>
#include <deque>
#include <oaidl.h>
#include <sstream>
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

    // Rig 1 or 2.
    SimulatedRig& Rig(int number) { return rigs_.at(static_cast<std::size_t>(number - 1)); }
    HWND Window() const { return window_; }
    // Type information for an interface of the type library; owned by the server.
    ITypeInfo* TypeInfo(REFIID iid);

    EventSinks& Sinks() { return sinks_; }

    // The rig's state changed: ParamsChange follows shortly.
    void ParamsChanged(int rig);
    // The rig's radio answered a raw command: CustomReply follows shortly.
    void Answer(int rig, std::string command, std::string reply);

    // A test command from the control pipe, answered with one line: "ok", a value, or "error: ...". It goes
    // to rig 1, or to rig 2 after "rig 2 ".
    std::string Execute(const std::string& line);

    // Runs the message loop until "quit".
    void Run();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RaisePending();
    void Raise(DISPID id, std::vector<VARIANT>& args);
    void RaiseSoon();
    std::string ExecuteOnRig(int rig, std::istringstream& words);

    ITypeLib* typeLib_;
    std::vector<std::pair<IID, ITypeInfo*>> typeInfos_;
    std::array<SimulatedRig, 2> rigs_;
    HWND window_ = nullptr;
    EventSinks sinks_;
    std::array<bool, 2> paramsPending_{};
    std::array<bool, 2> statusPending_{};
    struct Reply {
        int rig;
        std::string command;
        std::string reply;
    };
    std::deque<Reply> replies_;
    bool raising_ = false;
};

// The engine object, one for the whole server; the reference is the caller's.
IUnknown* CreateEngine(FakeServer& server);

} // namespace tarvex::test::fake
