// The fake's engine object: the engine interface as a raw virtual table, and the connection point its events
// go out through.

#include "tests/windows/fake/FakeServer.h"
#include "tests/windows/fakecom/ReferenceCount.h"

#include <ocidl.h>
#include <olectl.h>

// COM objects are destroyed by their own Release, never through a base pointer.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace tarvex::test::fake {

namespace {

constexpr std::size_t EngineSlotCount = 13; // IDispatch's 7 and the engine's own 6

class FakeEngine;

// A client's interface pointer points at this struct, so the table pointer has to stay first,
// where COM callers look for it. The second field leads the raw functions back to the object that
// holds the count.
struct EngineInterface {
    const Slot* table;
    FakeEngine* engine;
};

class FakeEngine final : public IConnectionPointContainer {
public:
    FakeEngine();

    // Both interfaces share one reference count, and asking either of them for IUnknown gives the
    // same pointer, as COM identity requires. The engine interface is the embedded raw struct, not
    // a base class.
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
    ULONG STDMETHODCALLTYPE AddRef() override { return references_.Add(); }
    ULONG STDMETHODCALLTYPE Release() override { return references_.Release(this); }

    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        // Read at each call, so a Reset with other options also changes engines that already
        // exist.
        if (State().options & FakeOmniRigControl::NoEventConnectionPoint) {
            *point = nullptr;
            return CONNECT_E_NOCONNECTION;
        }
        return connectionPoint_.Find(iid, point);
    }

private:
    ReferenceCount references_;
    EngineInterface engineInterface_;
    EventConnectionPoint connectionPoint_{*this, State().sinks};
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

// Rig1 sits in slot 9 and Rig2 in slot 10, hence 8 + Number. A successful call makes a new rig
// object whose one reference goes to the client; a failure set for the slot yields null and no
// object.
template <int Number> HRESULT STDMETHODCALLTYPE GetRig(EngineInterface*, IUnknown** rig) {
    constexpr int slot = 8 + Number;
    const HRESULT result = Arrive(slot, std::to_string(slot) + " get Rig" + std::to_string(Number));
    *rig = SUCCEEDED(result) ? CreateRig(Number) : nullptr;
    return result;
}

// VARIANT_TRUE is -1, so showing the dialog is recorded as "12 put DialogVisible -1".
HRESULT STDMETHODCALLTYPE PutDialogVisible(EngineInterface*, VARIANT_BOOL visible) {
    return Arrive(12, "12 put DialogVisible " + std::to_string(visible));
}

// Starts from the recording placeholders and then overwrites the slots in use; 7, 8 and 11 stay
// unused.
std::array<Slot, EngineSlotCount> MakeEngineTable() {
    auto table = UnusedSlots<EngineSlotCount>();
    table[0] = AsSlot(&EngineQueryInterface);
    table[1] = AsSlot(&EngineAddRef);
    table[2] = AsSlot(&EngineRelease);
    FillDispatchSlots(table.data());
    table[9] = AsSlot(&GetRig<1>);
    table[10] = AsSlot(&GetRig<2>);
    table[12] = AsSlot(&PutDialogVisible);
    return table;
}

FakeEngine::FakeEngine() {
    // One table serves all engines and has to outlive them, since each keeps a bare pointer to its
    // data.
    static const auto table = MakeEngineTable();
    engineInterface_ = EngineInterface{table.data(), this};
}

} // namespace

IUnknown* CreateEngine() {
    return new FakeEngine;
}

} // namespace tarvex::test::fake
