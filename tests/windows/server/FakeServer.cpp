/*
 * Turns changes of the simulated radios into delayed events and carries out the test's commands,
 * all on the thread of one message-only window. ParamsChanged, Answer and the status command only
 * note what is pending and start a timer; its tick reaches RaisePending through WindowProc, which
 * sends the events to the sinks. Commands arrive as window messages and go through Execute. No
 * lock guards the rigs, flags and replies, so they must be used on that thread only.
 */
#include "tests/windows/server/FakeServer.h"

#include "tests/windows/server/ControlPipe.h"

#include <algorithm>
#include <oleauto.h>
#include <olectl.h>
#include <sstream>

namespace tarvex::test::fake {

namespace {

constexpr UINT_PTR EventTimer = 1;
// About one poll of the radio: the event comes after the call that caused it has returned.
constexpr UINT EventDelayMs = 20;

VARIANT IntArg(LONG value) {
    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_I4;
    V_I4(&arg) = value;
    return arg;
}

// The returned VARIANT owns the array, and the receiver has to clear it, as Raise does.
VARIANT BytesArg(const std::string& bytes) {
    // Element count first, then the lower bound: "EX048;" gives 6 elements, numbered 0 to 5.
    SAFEARRAYBOUND bound{static_cast<ULONG>(bytes.size()), 0};
    SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, &bound);
    void* data = nullptr;
    if (array && SUCCEEDED(SafeArrayAccessData(array, &data))) {
        std::copy(bytes.begin(), bytes.end(), static_cast<char*>(data));
        SafeArrayUnaccessData(array);
    }
    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_ARRAY | VT_UI1;
    V_ARRAY(&arg) = array;
    return arg;
}

} // namespace

FakeServer::FakeServer(ITypeLib& typeLib) : typeLib_(&typeLib) {
    // The server needs a reference of its own, because Serve in main.cpp releases its reference
    // right after construction.
    typeLib_->AddRef();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &FakeServer::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TarvexFakeOmniRig";
    RegisterClassW(&windowClass);
    window_ = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            windowClass.hInstance, nullptr);
    // Messages sent while the window is being created find no server pointer yet, and WindowProc
    // leaves them to the default handling.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

FakeServer::~FakeServer() {
    sinks_.Clear();
    for (const auto& [iid, info] : typeInfos_)
        info->Release();
    DestroyWindow(window_);
    typeLib_->Release();
}

// Each interface is looked up once and then served from the cache, which holds the reference until
// the destructor releases it. A failed lookup returns null and is not cached.
ITypeInfo* FakeServer::TypeInfo(REFIID iid) {
    for (const auto& [known, info] : typeInfos_)
        if (IsEqualIID(known, iid))
            return info;
    ITypeInfo* info = nullptr;
    if (FAILED(typeLib_->GetTypeInfoOfGuid(iid, &info)))
        return nullptr;
    typeInfos_.emplace_back(iid, info);
    return info;
}

void FakeServer::RaiseSoon() {
    // Setting a timer with the same id restarts it: changes at 0 and 15 ms lead to one tick at
    // about 35 ms.
    SetTimer(window_, EventTimer, EventDelayMs, nullptr);
}

void FakeServer::ParamsChanged(int rig) {
    // Rig 1 is index 0. Since this is a flag, several changes before the tick make one event,
    // whereas replies are queued one by one.
    paramsPending_.at(static_cast<std::size_t>(rig - 1)) = true;
    RaiseSoon();
}

void FakeServer::Answer(int rig, std::string command, std::string reply) {
    replies_.push_back({rig, std::move(command), std::move(reply)});
    RaiseSoon();
}

void FakeServer::RaisePending() {
    // A window timer repeats until it is killed. Killing it before the events go out leaves any
    // timer started during them in place.
    KillTimer(window_, EventTimer);
    // An event call pumps messages while it waits for the client; a nested tick waits for the next round.
    if (raising_) {
        RaiseSoon();
        return;
    }
    raising_ = true;
    for (int rig = 1; rig <= static_cast<int>(rigs_.size()); ++rig) {
        const auto index = static_cast<std::size_t>(rig - 1);
        // The flag is cleared before the event is raised, so a request that arrives during the
        // event sets it again and gets its own.
        if (std::exchange(statusPending_[index], false)) {
            std::vector<VARIANT> args{IntArg(rig)};
            Raise(3, args);
        }
        if (std::exchange(paramsPending_[index], false)) {
            // State is read now, not when the change was noted. VFO and split share one bit mask:
            // A without split is 0x80 | 0x10000 = 0x10080.
            std::vector<VARIANT> args{IntArg(rig), IntArg(Rig(rig).Vfo() | Rig(rig).Split())};
            Raise(4, args);
        }
    }
    while (!replies_.empty()) {
        // Copied and removed before the event goes out, because the queue can grow while the
        // client is handling it. The loop then sends such additions in the same round.
        const Reply reply = replies_.front();
        replies_.pop_front();
        std::vector<VARIANT> args{IntArg(reply.rig), BytesArg(reply.command), BytesArg(reply.reply)};
        Raise(5, args);
    }
    raising_ = false;
}

// Takes the arguments in their declared order, so {rig, command, reply} goes out as {reply,
// command, rig}. It also frees what they hold.
void FakeServer::Raise(DISPID id, std::vector<VARIANT>& args) {
    // The dispatch convention passes the arguments last-first.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // What a client's handler does with an event is its own business.
    sinks_.Raise(id, params);
    // The reversed vector holds plain copies that point to the same arrays, so only the originals
    // are cleared and each array is freed once.
    for (VARIANT& arg : args)
        VariantClear(&arg);
}

std::string FakeServer::Execute(const std::string& line) {
    std::istringstream words(line);
    // For "rig 2 split on" the stream is left at "split on"; without the prefix it is still at the
    // start of the line.
    if (line.rfind("rig ", 0) == 0) {
        std::string rigWord;
        int rig = 0;
        words >> rigWord >> rig;
        // A missing or unreadable number leaves 0 in rig and is refused here as well.
        if (rig != 1 && rig != 2)
            return "error: rig 1|2 COMMAND";
        return ExecuteOnRig(rig, words);
    }
    return ExecuteOnRig(1, words);
}

// Arguments are checked before anything is changed, so an "error: ..." answer means the rig is as
// it was. Commands without a value to report fall through to "ok".
std::string FakeServer::ExecuteOnRig(int rigNumber, std::istringstream& words) {
    SimulatedRig& rig = Rig(rigNumber);
    std::string verb;
    words >> verb;
    if (verb == "dial" || verb == "tune") {
        char vfo = 0;
        LONG hz = 0;
        if (!(words >> vfo >> hz) || (vfo != 'A' && vfo != 'B'))
            return "error: " + verb + " A|B HZ";
        rig.Dial(vfo, hz);
        // "tune" moves the frequency without an event, so a client notices it only by reading the
        // property.
        if (verb == "dial")
            ParamsChanged(rigNumber);
    } else if (verb == "split") {
        std::string state;
        words >> state;
        if (state != "on" && state != "off")
            return "error: split on|off";
        rig.SetSplit(state == "on");
        ParamsChanged(rigNumber);
    } else if (verb == "power") {
        int watts = 0;
        if (!(words >> watts))
            return "error: power WATTS";
        // No event is scheduled for power; a client learns of it by reading the power menu with a
        // raw command.
        rig.SetPower(watts);
    } else if (verb == "menu") {
        std::string header;
        int digits = 0;
        if (!(words >> header >> digits))
            return "error: menu HEADER DIGITS";
        rig.SetPowerMenu(header, digits);
    } else if (verb == "status") {
        statusPending_.at(static_cast<std::size_t>(rigNumber - 1)) = true;
        RaiseSoon();
    } else if (verb == "writes") {
        std::string writes;
        // Tabs separate the writes because the answer has to fit on one line. With no writes the
        // answer is empty.
        for (const std::string& write : rig.Writes())
            writes += (writes.empty() ? "" : "\t") + write;
        return writes;
    } else if (verb == "clear") {
        rig.ClearWrites();
    } else if (verb == "state") {
        return std::to_string(rig.FreqA()) + " " + std::to_string(rig.FreqB()) + " " +
               std::to_string(rig.Vfo()) + " " + std::to_string(rig.Split()) + " " +
               std::to_string(rig.Mode()) + " " + std::to_string(rig.Power());
    } else if (verb == "sinks") {
        return std::to_string(sinks_.Count());
    } else if (verb == "quit") {
        PostQuitMessage(0);
    } else {
        return "error: unknown command " + verb;
    }
    return "ok";
}

void FakeServer::Run() {
    MSG message;
    // The loop ends on the quit message (0) and on an error (-1). The window filter must stay
    // null, because COM delivers the clients' calls to this apartment through a window of its own.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

LRESULT CALLBACK FakeServer::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* server = reinterpret_cast<FakeServer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (server && message == WM_TIMER && wParam == EventTimer) {
        server->RaisePending();
        return 0;
    }
    if (server && message == ControlPipe::CommandMessage) {
        auto* request = reinterpret_cast<ControlPipe::Request*>(lParam);
        request->answer = server->Execute(request->line);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace tarvex::test::fake
