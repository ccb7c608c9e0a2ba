#pragma once

// The engine's event subscribers and the connection point through which clients subscribe, shared by both
// fake OmniRig servers.

#include <oaidl.h>
#include <ocidl.h>
#include <utility>
#include <vector>

namespace tarvex::test::fake {

// OmniRig's event interface, from the interface table.
const IID& EventInterfaceId();

class EventSinks {
public:
    EventSinks() = default;
    ~EventSinks() { Clear(); }
    EventSinks(const EventSinks&) = delete;
    EventSinks& operator=(const EventSinks&) = delete;

    // How the in-process fake misbehaves on the tests' request; the out-of-process one never does.
    bool refuseSubscriptions = false; // Advise fails
    bool keepOnUnadvise = false;      // Unadvise succeeds but the sink keeps getting events

    // Like a real event source, insists that the sink speaks the event interface: across processes that needs
    // the interface registered with a type library.
    HRESULT Advise(IUnknown* sink, DWORD* cookie);
    HRESULT Unadvise(DWORD cookie);
    std::size_t Count() const { return sinks_.size(); }
    void Clear();

    // Calls every sink subscribed when the event starts (a handler may unsubscribe while it runs) with the
    // arguments as the dispatch convention passes them, last first. Returns the first failing result, with
    // its exception information in `firstException` when asked for. A sink whose client went away without
    // unsubscribing is dropped.
    HRESULT Raise(DISPID id, DISPPARAMS& params, EXCEPINFO* firstException = nullptr);

private:
    DWORD nextCookie_ = 1;
    std::vector<std::pair<DWORD, IDispatch*>> sinks_;
};

// COM objects are destroyed by their own Release, never through a base pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The engine's one connection point, for the event interface; it lives inside its engine.
class EventConnectionPoint final : public IConnectionPoint {
public:
    EventConnectionPoint(IConnectionPointContainer& engine, EventSinks& sinks)
        : engine_(engine), sinks_(sinks) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return engine_.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return engine_.Release(); }

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
        return sinks_.Advise(sink, cookie);
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override { return sinks_.Unadvise(cookie); }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    // The engine's FindConnectionPoint: this point for the event interface, none for any other.
    HRESULT Find(REFIID iid, IConnectionPoint** point);

private:
    IConnectionPointContainer& engine_;
    EventSinks& sinks_;
};

#pragma GCC diagnostic pop

} // namespace tarvex::test::fake
