// The fake's rig object: the rig interface as a raw virtual table, laid out from the interface table.

#include "tests/windows/fake/FakeServer.h"
#include "tests/windows/fakecom/ReferenceCount.h"

namespace tarvex::test::fake {

namespace {

constexpr std::size_t RigSlotCount = 44; // IDispatch's 7 and the rig's own 37

struct FakeRig {
    const Slot* table;
    ReferenceCount references;
};

HRESULT STDMETHODCALLTYPE RigQueryInterface(FakeRig* self, REFIID iid, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, RigInterfaceId())) {
        self->references.Add();
        *object = self;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE RigAddRef(FakeRig* self) {
    return self->references.Add();
}

ULONG STDMETHODCALLTYPE RigRelease(FakeRig* self) {
    return self->references.Release(self);
}

// The integer properties: get in `slot`, put in `slot + 1`.
struct Property {
    int slot;
    const char* name;
    LONG RigState::*field;
};

constexpr std::array<Property, 5> Properties{{
    {16, "FreqA", &RigState::freqA},
    {18, "FreqB", &RigState::freqB},
    {24, "Vfo", &RigState::vfo},
    {26, "Split", &RigState::split},
    {34, "Mode", &RigState::mode},
}};

template <std::size_t Index> HRESULT STDMETHODCALLTYPE GetProperty(FakeRig*, LONG* value) {
    const Property& property = Properties[Index];
    const HRESULT result = Arrive(property.slot, std::to_string(property.slot) + " get " + property.name);
    if (SUCCEEDED(result))
        *value = State().rig.*property.field;
    return result;
}

template <std::size_t Index> HRESULT STDMETHODCALLTYPE PutProperty(FakeRig*, LONG value) {
    const Property& property = Properties[Index];
    const int slot = property.slot + 1;
    const HRESULT result =
        Arrive(slot, std::to_string(slot) + " put " + property.name + " " + std::to_string(value));
    if (SUCCEEDED(result))
        State().rig.*property.field = value;
    return result;
}

HRESULT STDMETHODCALLTYPE SendCustomCommand(FakeRig*, VARIANT command, LONG replyLength, VARIANT replyEnd) {
    const HRESULT result = Arrive(40, "40 SendCustomCommand " + std::to_string(replyLength));
    if (FAILED(result))
        return result;
    ServerState& state = State();
    VariantClear(&state.lastCommand);
    VariantClear(&state.lastReplyEnd);
    VariantCopy(&state.lastCommand, &command);
    VariantCopy(&state.lastReplyEnd, &replyEnd);
    state.lastReplyLength = replyLength;
    return S_OK;
}

template <std::size_t... Indexes> void FillProperties(Slot* table, std::index_sequence<Indexes...>) {
    ((table[Properties[Indexes].slot] = AsSlot(&GetProperty<Indexes>),
      table[Properties[Indexes].slot + 1] = AsSlot(&PutProperty<Indexes>)),
     ...);
}

std::array<Slot, RigSlotCount> MakeRigTable() {
    auto table = UnusedSlots<RigSlotCount>();
    table[0] = AsSlot(&RigQueryInterface);
    table[1] = AsSlot(&RigAddRef);
    table[2] = AsSlot(&RigRelease);
    FillDispatchSlots(table.data());
    FillProperties(table.data(), std::make_index_sequence<Properties.size()>{});
    table[40] = AsSlot(&SendCustomCommand);
    return table;
}

} // namespace

IUnknown* CreateRig() {
    static const auto table = MakeRigTable();
    return reinterpret_cast<IUnknown*>(new FakeRig{table.data()});
}

} // namespace tarvex::test::fake
