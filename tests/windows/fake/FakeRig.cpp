// The fake's rig object: the rig interface as a raw virtual table, laid out from the interface table.

#include "tests/windows/fake/FakeServer.h"
#include "tests/windows/fakecom/ReferenceCount.h"

namespace tarvex::test::fake {

namespace {

constexpr std::size_t RigSlotCount = 44; // IDispatch's 7 and the rig's own 37

// The object's own address is the interface pointer, so the table pointer must remain the first
// field. Property values live in the shared server state, so all objects made for one rig see the
// same ones.
struct FakeRig {
    const Slot* table;
    int number;
    ReferenceCount references;

    // Rig 1 maps to index 0 and rig 2 to index 1; at() throws for other numbers.
    RigState& State() const { return fake::State().rigs.at(static_cast<std::size_t>(number - 1)); }
    // The call as recorded: Rig2's are marked.
    std::string Call(const std::string& call) const { return number == 1 ? call : "rig 2: " + call; }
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

// Index is fixed at compile time, since a raw slot function is not told which property it serves.
// Index 0 records "16 get FreqA". On a failure the caller's value is left untouched.
template <std::size_t Index> HRESULT STDMETHODCALLTYPE GetProperty(FakeRig* self, LONG* value) {
    const Property& property = Properties[Index];
    const HRESULT result =
        Arrive(property.slot, self->Call(std::to_string(property.slot) + " get " + property.name));
    if (SUCCEEDED(result))
        *value = self->State().*property.field;
    return result;
}

// The put slot follows the get slot: FreqA's 16 gives 17, recorded on Rig2 as "rig 2: 17 put FreqA
// 14074000". A failing call is recorded but changes no state.
template <std::size_t Index> HRESULT STDMETHODCALLTYPE PutProperty(FakeRig* self, LONG value) {
    const Property& property = Properties[Index];
    const int slot = property.slot + 1;
    const HRESULT result = Arrive(
        slot, self->Call(std::to_string(slot) + " put " + property.name + " " + std::to_string(value)));
    if (SUCCEEDED(result))
        self->State().*property.field = value;
    return result;
}

HRESULT STDMETHODCALLTYPE SendCustomCommand(FakeRig* self, VARIANT command, LONG replyLength,
                                            VARIANT replyEnd) {
    const HRESULT result = Arrive(40, self->Call("40 SendCustomCommand " + std::to_string(replyLength)));
    if (FAILED(result))
        return result;
    ServerState& state = State();
    // The arguments belong to the caller, so the state keeps its own copies. A failed call has
    // returned before this point and leaves the previous command in place.
    VariantClear(&state.lastCommand);
    VariantClear(&state.lastReplyEnd);
    VariantCopy(&state.lastCommand, &command);
    VariantCopy(&state.lastReplyEnd, &replyEnd);
    state.lastReplyLength = replyLength;
    return S_OK;
}

// Expands to two assignments per row: the Vfo row, for example, puts its getter in slot 24 and its
// setter in slot 25.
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

IUnknown* CreateRig(int number) {
    static const auto table = MakeRigTable();
    // The cast relies on the struct beginning with the table pointer, as a COM object does. The
    // count starts at 1, which is the caller's reference.
    return reinterpret_cast<IUnknown*>(new FakeRig{table.data(), number, {}});
}

} // namespace tarvex::test::fake
