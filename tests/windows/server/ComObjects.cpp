// The fake's COM objects: the engine with its event connection point and the rig. The interfaces are those of
// the fake's own type library, which also does their IDispatch part.

#include "FakeOmniRig_h.h"
#include "tests/windows/fakecom/ReferenceCount.h"
#include "tests/windows/server/FakeServer.h"

#include <ocidl.h>
#include <olectl.h>

// COM objects are destroyed by their own Release, never through a base pointer.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace tarvex::test::fake {

namespace {

// Gives the array's bytes as a string. Any other argument yields a bracketed text instead of an
// error, so a wrongly typed command still shows up in the recorded writes.
std::string Bytes(const VARIANT& value) {
    if (V_VT(&value) != (VT_ARRAY | VT_UI1) || SafeArrayGetDim(V_ARRAY(&value)) != 1)
        return "<not a byte array>";
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(V_ARRAY(&value), 1, &lower);
    SafeArrayGetUBound(V_ARRAY(&value), 1, &upper);
    void* data = nullptr;
    // The bound is tested before the array is locked, so neither reason for this return leaves a
    // lock behind.
    if (lower != 0 || FAILED(SafeArrayAccessData(V_ARRAY(&value), &data)))
        return "<not a zero-based array>";
    // The upper bound is inclusive: bounds 0 to 5 make 6 bytes, and the -1 of an empty array makes
    // none. The length is passed explicitly, so zero bytes inside the data are kept.
    std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(upper + 1));
    SafeArrayUnaccessData(V_ARRAY(&value));
    return bytes;
}

// IUnknown and IDispatch over the type library for one dual interface.
template <typename Interface> class DualObject : public Interface {
public:
    // The server is held by reference and has to outlive the object. The interface id selects the
    // type information behind the three IDispatch methods that need it.
    DualObject(FakeServer& server, REFIID iid) : server_(server), iid_(iid) {}

    ULONG STDMETHODCALLTYPE AddRef() override { return references_.Add(); }
    ULONG STDMETHODCALLTYPE Release() override { return references_.Release(this); }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 1;
        return S_OK;
    }
    // Index 0 is the only one, matching the count of 1. The server keeps ownership of what
    // TypeInfo returns, so the caller is given a reference of its own.
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        *info = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        *info = server_.TypeInfo(iid_);
        if (!*info)
            return TYPE_E_ELEMENTNOTFOUND;
        (*info)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return DispGetIDsOfNames(server_.TypeInfo(iid_), names, count, ids);
    }
    // DispInvoke unpacks the arguments and calls the vtable member that the type information
    // describes, so late-bound calls end in the same overrides as direct ones. The cast hands it
    // the interface pointer whose layout that description fits.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argumentError) override {
        return DispInvoke(static_cast<Interface*>(this), server_.TypeInfo(iid_), id, flags, params, result,
                          exception, argumentError);
    }

    // Release passes on a DualObject pointer; with a virtual destructor, a delete through such a
    // pointer destroys the whole derived object.
    virtual ~DualObject() = default;

protected:
    // One pointer serves all three ids, because a dual interface derives from IDispatch and that
    // from IUnknown.
    bool IsDual(REFIID iid) const {
        return IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, iid_);
    }
    // The radio whose writes record what arrives here: rig 1's for the engine.
    virtual SimulatedRig& Radio() { return server_.Rig(1); }
    // Records a call on a member the panel never uses, by slot: a client that binds the wrong slot shows up
    // in the writes.
    HRESULT Reserved(int slot) {
        // Slot 7 called on rig 2 leaves "Reserved7" among rig 2's writes; called on the engine, it
        // lands among rig 1's.
        Radio().RecordUnused(slot);
        return E_NOTIMPL;
    }

    FakeServer& server_;

private:
    const IID iid_;
    ReferenceCount references_;
};

// A client's handle on one radio. It holds no radio state, only the server and a rig number, so
// several Rig objects with the same number show the same values. Getters read the simulated radio
// directly; setters write to it and then ask the server for an event.
class Rig final : public DualObject<IRigX> {
public:
    Rig(FakeServer& server, int number) : DualObject(server, IID_IRigX), number_(number) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        *object = IsDual(iid) ? static_cast<IRigX*>(this) : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_FreqA(LONG* value) override { return Read(value, Radio().FreqA()); }
    HRESULT STDMETHODCALLTYPE put_FreqA(LONG value) override {
        // The write comes before the event is scheduled, because the event's parameters are read
        // from the radio when it is raised. The setters below keep the same order.
        Radio().WriteFreqA(value);
        return Changed();
    }
    HRESULT STDMETHODCALLTYPE get_FreqB(LONG* value) override { return Read(value, Radio().FreqB()); }
    HRESULT STDMETHODCALLTYPE put_FreqB(LONG value) override {
        Radio().WriteFreqB(value);
        return Changed();
    }
    HRESULT STDMETHODCALLTYPE get_Vfo(LONG* value) override { return Read(value, Radio().Vfo()); }
    HRESULT STDMETHODCALLTYPE put_Vfo(LONG value) override {
        // A code the radio does not know is still recorded and still followed by an event,
        // although the VFO stays as it was.
        Radio().WriteVfo(value);
        return Changed();
    }
    HRESULT STDMETHODCALLTYPE get_Split(LONG* value) override { return Read(value, Radio().Split()); }
    HRESULT STDMETHODCALLTYPE put_Split(LONG value) override {
        Radio().WriteSplit(value);
        return Changed();
    }
    HRESULT STDMETHODCALLTYPE get_Mode(LONG* value) override { return Read(value, Radio().Mode()); }
    HRESULT STDMETHODCALLTYPE put_Mode(LONG value) override {
        Radio().WriteMode(value);
        return Changed();
    }
    HRESULT STDMETHODCALLTYPE SendCustomCommand(VARIANT command, LONG replyLength,
                                                VARIANT replyEnd) override {
        // Kept in a variable because it is needed twice: by the radio now, and by the event, which
        // returns the command along with its reply.
        const std::string sent = Bytes(command);
        // The reply travels only in the event. The call returns S_OK even for "?;", and an
        // accepted set queues an event with an empty reply.
        std::string reply = Radio().SendCustomCommand(sent, replyLength, Bytes(replyEnd));
        server_.Answer(number_, sent, std::move(reply));
        return S_OK;
    }

// The slot number forms the member's name and is also what gets recorded. Engine uses the macro
// too, so it is undefined only after that class.
#define TARVEX_RESERVED(slot)                                                                                \
    HRESULT STDMETHODCALLTYPE Reserved##slot() override {                                                    \
        return Reserved(slot);                                                                               \
    }
    // Slots 0 to 6 belong to IDispatch. The numbers left out up to 43 (16 to 19, 24 to 27, 34, 35
    // and 40) are eleven, as many as the members implemented above.
    TARVEX_RESERVED(7)
    TARVEX_RESERVED(8)
    TARVEX_RESERVED(9)
    TARVEX_RESERVED(10)
    TARVEX_RESERVED(11)
    TARVEX_RESERVED(12)
    TARVEX_RESERVED(13)
    TARVEX_RESERVED(14)
    TARVEX_RESERVED(15)
    TARVEX_RESERVED(20)
    TARVEX_RESERVED(21)
    TARVEX_RESERVED(22)
    TARVEX_RESERVED(23)
    TARVEX_RESERVED(28)
    TARVEX_RESERVED(29)
    TARVEX_RESERVED(30)
    TARVEX_RESERVED(31)
    TARVEX_RESERVED(32)
    TARVEX_RESERVED(33)
    TARVEX_RESERVED(36)
    TARVEX_RESERVED(37)
    TARVEX_RESERVED(38)
    TARVEX_RESERVED(39)
    TARVEX_RESERVED(41)
    TARVEX_RESERVED(42)
    TARVEX_RESERVED(43)

private:
    static HRESULT Read(LONG* value, LONG state) {
        if (!value)
            return E_POINTER;
        *value = state;
        return S_OK;
    }
    // Replaces the base's rig 1, so that the properties and Reserved reach the radio this object
    // stands for.
    SimulatedRig& Radio() override {
        return server_.Rig(number_);
    }
    // The radio reports the change when OmniRig next polls it.
    HRESULT Changed() {
        // This only sets a flag and starts a timer, so the client's call returns without waiting
        // for its own event handler.
        server_.ParamsChanged(number_);
        return S_OK;
    }

    const int number_;
};

// The object clients start from: it hands out the rigs and leads to the event connection point. It
// keeps the base's Radio(), so its own recorded calls go to rig 1.
class Engine final : public DualObject<IOmniRigX>, public IConnectionPointContainer {
public:
    // The connection point gets the same sink list through which the server raises its events.
    explicit Engine(FakeServer& server)
        : DualObject(server, IID_IOmniRigX), connectionPoint_(*this, server.Sinks()) {}

    // Engine contains IUnknown twice, once through each base. IUnknown is answered from the
    // IOmniRigX side each time, as COM identity requires one stable pointer, and the container
    // needs its own cast to reach the right vtable.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsDual(iid))
            *object = static_cast<IOmniRigX*>(this);
        else if (IsEqualIID(iid, IID_IConnectionPointContainer))
            *object = static_cast<IConnectionPointContainer*>(this);
        else
            *object = nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // Both bases declare AddRef and Release. Overriding them here makes calls through either
    // pointer use one count.
    ULONG STDMETHODCALLTYPE AddRef() override { return DualObject::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return DualObject::Release(); }

    // Each call makes a new Rig, which then belongs to the caller; what the calls share is the
    // radio in the server.
    HRESULT STDMETHODCALLTYPE get_Rig1(IRigX** rig) override {
        if (!rig)
            return E_POINTER;
        *rig = new Rig(server_, 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Rig2(IRigX** rig) override {
        if (!rig)
            return E_POINTER;
        *rig = new Rig(server_, 2);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_DialogVisible(VARIANT_BOOL visible) override {
        // Recorded without an event. VARIANT_TRUE is -1, so showing the dialog reads
        // "DialogVisible -1" in the writes.
        Radio().WriteDialogVisible(visible);
        return S_OK;
    }
    TARVEX_RESERVED(7)
    TARVEX_RESERVED(8)
    TARVEX_RESERVED(11)
#undef TARVEX_RESERVED

    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        return connectionPoint_.Find(iid, point);
    }

private:
    EventConnectionPoint connectionPoint_;
};

} // namespace

// The cast names one of the two IUnknown bases, since a direct conversion would be ambiguous. It
// is the same one that QueryInterface answers with.
IUnknown* CreateEngine(FakeServer& server) {
    return static_cast<IOmniRigX*>(new Engine(server));
}

} // namespace tarvex::test::fake
