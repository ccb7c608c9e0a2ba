// The fake's engine object: the engine interface as a raw virtual table, and the connection point its events
// go out through.

#include "tests/windows/fake/FakeServer.h"

#include <algorithm>
#include <atomic>
#include <ocidl.h>
#include <olectl.h>

// COM objects are destroyed by their own Release, never through a base pointer.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace tarvex::test::fake {

namespace {

constexpr std::size_t EngineSlotCount = 13; // IDispatch's 7 and the engine's own 6

class FakeEngine;

struct EngineInterface {
    const Slot* table;
    FakeEngine* engine;
};

// Subscribers are kept in the server state, so events reach them whichever engine they subscribed through.
class FakeConnectionPoint final : public IConnectionPoint {
public:
    explicit FakeConnectionPoint(IConnectionPointContainer& container) : container_(container) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
            AddRef();
            *object = static_cast<IConnectionPoint*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives inside its engine.
    ULONG STDMETHODCALLTYPE AddRef() override { return container_.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return container_.Release(); }

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
        *iid = EventInterfaceId();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override {
        container_.AddRef();
        *container = &container_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
        if (State().options & FakeOmniRigControl::RefuseSubscriptions)
            return CONNECT_E_ADVISELIMIT;
        // Like a real event source, insist that the sink speaks the event interface.
        IDispatch* events = nullptr;
        if (!sink || FAILED(sink->QueryInterface(EventInterfaceId(), reinterpret_cast<void**>(&events))))
            return CONNECT_E_CANNOTCONNECT;
        ServerState& state = State();
        *cookie = state.nextCookie++;
        state.sinks.emplace_back(*cookie, events);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
        ServerState& state = State();
        const auto sink = std::find_if(state.sinks.begin(), state.sinks.end(),
                                       [cookie](const auto& entry) { return entry.first == cookie; });
        if (sink == state.sinks.end())
            return CONNECT_E_NOCONNECTION;
        if (state.options & FakeOmniRigControl::KeepSinksOnUnadvise)
            return S_OK;
        IDispatch* events = sink->second;
        state.sinks.erase(sink);
        events->Release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    IConnectionPointContainer& container_;
};

class FakeEngine final : public IConnectionPointContainer {
public:
    FakeEngine();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPointContainer)) {
            *object = static_cast<IConnectionPointContainer*>(this);
        } else if (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, EngineInterfaceId())) {
            *object = &engineInterface_;
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        if ((State().options & FakeOmniRigControl::NoEventConnectionPoint) ||
            !IsEqualIID(iid, EventInterfaceId())) {
            *point = nullptr;
            return CONNECT_E_NOCONNECTION;
        }
        connectionPoint_.AddRef();
        *point = &connectionPoint_;
        return S_OK;
    }

private:
    ~FakeEngine() = default;

    std::atomic<ULONG> references_{1};
    EngineInterface engineInterface_;
    FakeConnectionPoint connectionPoint_{*this};
};

HRESULT STDMETHODCALLTYPE EngineQueryInterface(EngineInterface* self, REFIID iid, void** object) {
    return self->engine->QueryInterface(iid, object);
}
ULONG STDMETHODCALLTYPE EngineAddRef(EngineInterface* self) {
    return self->engine->AddRef();
}
ULONG STDMETHODCALLTYPE EngineRelease(EngineInterface* self) {
    return self->engine->Release();
}

HRESULT STDMETHODCALLTYPE GetRig1(EngineInterface*, IUnknown** rig) {
    const HRESULT result = Arrive(9, "9 get Rig1");
    *rig = SUCCEEDED(result) ? CreateRig() : nullptr;
    return result;
}

HRESULT STDMETHODCALLTYPE PutDialogVisible(EngineInterface*, VARIANT_BOOL visible) {
    return Arrive(12, "12 put DialogVisible " + std::to_string(visible));
}

std::array<Slot, EngineSlotCount> MakeEngineTable() {
    auto table = UnusedSlots<EngineSlotCount>();
    table[0] = AsSlot(&EngineQueryInterface);
    table[1] = AsSlot(&EngineAddRef);
    table[2] = AsSlot(&EngineRelease);
    FillDispatchSlots(table.data());
    table[9] = AsSlot(&GetRig1);
    table[12] = AsSlot(&PutDialogVisible);
    return table;
}

FakeEngine::FakeEngine() {
    static const auto table = MakeEngineTable();
    engineInterface_ = EngineInterface{table.data(), this};
}

} // namespace

IUnknown* CreateEngine() {
    return new FakeEngine;
}

} // namespace tarvex::test::fake
