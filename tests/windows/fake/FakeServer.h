#pragma once

// Inside the fake OmniRig server: its one shared state and the pieces its objects are built from.

#include "tests/windows/fake/FakeOmniRigControl.h"
#include "tests/windows/fakecom/EventSinks.h"

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarvex::test::fake {

// Raw virtual-table entries: every member is put in its slot by number, so a client that calls the wrong
// slot lands on a member that records it.
using Slot = void (*)();

template <typename Function> Slot AsSlot(Function function) {
    return reinterpret_cast<Slot>(function);
}

struct RigState {
    LONG freqA = 14074000;
    LONG freqB = 14076000;
    LONG vfo = 0x80;      // receive A, transmit A
    LONG split = 0x10000; // split off
    LONG mode = 0x800000;
};

struct ServerState {
    unsigned options = 0;
    std::vector<std::string> calls;
    std::map<int, HRESULT> failures;
    std::array<RigState, 2> rigs; // Rig1, Rig2
    int instancesCreated = 0;
    DWORD runningRegistration = 0;
    VARIANT lastCommand{};
    LONG lastReplyLength = 0;
    VARIANT lastReplyEnd{};
    // Kept here, not in an engine, so that events reach them whichever engine they subscribed through.
    EventSinks sinks;
};

ServerState& State();

// Records the call; then the failure set for its slot, or S_OK.
HRESULT Arrive(int slot, std::string call);

// The IDispatch part (slots 3-6) of a raw interface: no type information, no late binding.
void FillDispatchSlots(Slot* table);

// Fills the table with members that record "<slot> unused" and answer E_NOTIMPL.
template <std::size_t Count> std::array<Slot, Count> UnusedSlots();

IUnknown* CreateEngine();        // one reference, owned by the caller
IUnknown* CreateRig(int number); // Rig1 or Rig2; one reference, owned by the caller

const IID& EngineInterfaceId();
const IID& RigInterfaceId();
const CLSID& EngineClassId();

namespace detail {
template <int SlotNumber> HRESULT STDMETHODCALLTYPE Unused(void*) {
    Arrive(SlotNumber, std::to_string(SlotNumber) + " unused");
    return E_NOTIMPL;
}
template <std::size_t... SlotNumbers>
std::array<Slot, sizeof...(SlotNumbers)> MakeUnused(std::index_sequence<SlotNumbers...>) {
    return {AsSlot(&Unused<static_cast<int>(SlotNumbers)>)...};
}
} // namespace detail

template <std::size_t Count> std::array<Slot, Count> UnusedSlots() {
    return detail::MakeUnused(std::make_index_sequence<Count>{});
}

} // namespace tarvex::test::fake
