// The fake's shared state, its class factory, self-registration and the control the tests drive it with.

#include "tests/windows/fake/FakeServer.h"

#include "tests/windows/fakecom/ClassFactory.h"
#include "tests/windows/fakecom/Registry.h"

#include <oleauto.h>

// COM objects are destroyed by their own Release, never through a base pointer.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace tarvex::test::fake {

// The identities, written out from the interface table rather than taken from the program.
const CLSID& EngineClassId() {
    static const CLSID id{0x0839E8C6, 0xED30, 0x4950, {0x80, 0x87, 0x96, 0x6F, 0x97, 0x0F, 0x0C, 0xAE}};
    return id;
}
const IID& EngineInterfaceId() {
    static const IID id{0x501A2858, 0x3331, 0x467A, {0x83, 0x7A, 0x98, 0x9F, 0xDE, 0xDA, 0xCC, 0x7D}};
    return id;
}
const IID& RigInterfaceId() {
    static const IID id{0xD30A7E51, 0x5862, 0x45B7, {0xBF, 0xFA, 0x64, 0x15, 0x91, 0x7D, 0xA0, 0xCF}};
    return id;
}

ServerState& State() {
    static ServerState state;
    return state;
}

// Recording comes before the lookup, so a call that is made to fail still shows up in the list.
HRESULT Arrive(int slot, std::string call) {
    ServerState& state = State();
    state.calls.push_back(std::move(call));
    const auto failure = state.failures.find(slot);
    return failure == state.failures.end() ? S_OK : failure->second;
}

namespace {

HRESULT STDMETHODCALLTYPE GetTypeInfoCount(void*, UINT* count) {
    *count = 0;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE NotLateBound(void*) {
    return E_NOTIMPL;
}

// Every client gets an engine of its own; the tests count them.
HRESULT CreateCountedEngine(REFIID iid, void** object) {
    IUnknown* engine = CreateEngine();
    // Counted before the query, so a request for an unsupported interface counts too.
    ++State().instancesCreated;
    const HRESULT result = engine->QueryInterface(iid, object);
    // Drops the creation reference: after a successful query only the client's is left, after a
    // failed one the engine is deleted here.
    engine->Release();
    return result;
}

class Control final : public FakeOmniRigControl {
public:
    // Engines and rigs that clients still hold are not destroyed, but they read this same state
    // and so see the fresh values.
    void Reset(unsigned options) override {
        ServerState& state = State();
        // The registration is revoked while its number is still known; zeroing the number first
        // would leave the engine in the running object table.
        if (state.runningRegistration != 0)
            RevokeActiveObject(state.runningRegistration, nullptr);
        state.sinks.Clear();
        state.sinks.refuseSubscriptions = options & RefuseSubscriptions;
        state.sinks.keepOnUnadvise = options & KeepSinksOnUnadvise;
        VariantClear(&state.lastCommand);
        VariantClear(&state.lastReplyEnd);
        state.options = options;
        state.calls.clear();
        state.failures.clear();
        state.rigs = {};
        state.instancesCreated = 0;
        state.runningRegistration = 0;
        state.lastReplyLength = 0;
    }

    int CallCount() override { return static_cast<int>(State().calls.size()); }
    // The pointer holds only until the next recorded call or Reset, which can move or destroy the
    // string. An index out of range throws.
    const char* Call(int index) override { return State().calls.at(static_cast<std::size_t>(index)).c_str(); }
    // Keyed by slot alone, so failing 17 hits put FreqA on both rigs. Setting S_OK later lifts the
    // failure. Unused slots answer E_NOTIMPL whatever is set here.
    void FailSlot(int slot, HRESULT result) override { State().failures[slot] = result; }
    void SetRigState(int rig, LONG freqA, LONG freqB, LONG vfo, LONG split, LONG mode) override {
        State().rigs.at(static_cast<std::size_t>(rig - 1)) = RigState{freqA, freqB, vfo, split, mode};
    }

    int InstancesCreated() override { return State().instancesCreated; }
    HRESULT RegisterRunning() override {
        IUnknown* engine = CreateEngine();
        const HRESULT result =
            RegisterActiveObject(engine, EngineClassId(), ACTIVEOBJECT_STRONG, &State().runningRegistration);
        // The strong registration holds its own reference, so the engine lives on until it is
        // revoked. If registering failed, this release deletes it.
        engine->Release();
        return result;
    }

    const VARIANT& LastCommand() override { return State().lastCommand; }
    LONG LastReplyLength() override { return State().lastReplyLength; }
    const VARIANT& LastReplyEnd() override { return State().lastReplyEnd; }

    int SinkCount() override { return static_cast<int>(State().sinks.Count()); }
    HRESULT RaiseEvent(DISPID dispId, DISPPARAMS& params, EXCEPINFO& exception) override {
        // Strings left in the exception become the caller's to free.
        return State().sinks.Raise(dispId, params, &exception);
    }
};

// One of each for the life of the DLL.
ClassFactory factory(&CreateCountedEngine);
Control control;

} // namespace

// Has to run after the table was filled with placeholders, whose slots 3 to 6 it replaces.
void FillDispatchSlots(Slot* table) {
    table[3] = AsSlot(&GetTypeInfoCount);
    table[4] = AsSlot(&NotLateBound);
    table[5] = AsSlot(&NotLateBound);
    table[6] = AsSlot(&NotLateBound);
}

} // namespace tarvex::test::fake

using namespace tarvex::test;

extern "C" {

FakeOmniRigControl* FakeOmniRigControlInstance() {
    return &fake::control;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
    if (!IsEqualCLSID(classId, fake::EngineClassId())) {
        *object = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return fake::factory.QueryInterface(iid, object);
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    // Asks COM to keep the DLL loaded, since the shared state and the control that a test holds
    // live in it.
    return S_FALSE;
}

// Registers this DLL as OmniRig's in-process server, the way regsvr32 would.
HRESULT STDAPICALLTYPE DllRegisterServer() {
    // The text form of EngineClassId(). The two have to stay the same, or COM would load the DLL
    // for an id that DllGetClassObject refuses.
    const std::wstring key = L"CLSID\\{0839E8C6-ED30-4950-8087-966F970F0CAE}\\InprocServer32";
    LSTATUS status = fake::SetClassesText(key, nullptr, fake::ThisModuleFile());
    // The threading model is written only once the path is in place, so the status returned is
    // that of the first failure.
    if (status == ERROR_SUCCESS)
        status = fake::SetClassesText(key, L"ThreadingModel", L"Apartment");
    return HRESULT_FROM_WIN32(status);
}
}
