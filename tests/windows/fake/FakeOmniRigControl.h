#pragma once

// The test side of the fake OmniRig server: a DLL that registers itself under OmniRig's class id and
// records every call by the virtual-table slot it arrived on. Test code only; never shipped.

#include <oaidl.h>
#include <windows.h>

namespace tarvex::test {

class FakeOmniRigControl {
public:
    enum Option : unsigned {
        NoEventConnectionPoint = 1, // the engine offers no connection point for its events
        KeepSinksOnUnadvise = 2,    // Unadvise succeeds but the sink keeps getting events
        RefuseSubscriptions = 4,    // Advise fails
    };

    // Back to a fresh server: no calls, no sinks, no running object, default rig state, no failures.
    virtual void Reset(unsigned options) = 0;

    // Calls in arrival order, e.g. "17 put FreqA 14074000", "9 get Rig1", "23 unused"; those on Rig2's object
    // begin with "rig 2: ".
    virtual int CallCount() = 0;
    virtual const char* Call(int index) = 0;
    // From now on the member in this slot answers with the result, after recording the call.
    virtual void FailSlot(int slot, HRESULT result) = 0;
    virtual void SetRigState(int rig, LONG freqA, LONG freqB, LONG vfo, LONG split, LONG mode) = 0;

    // Engines made through the class factory (not the one put in the running object table).
    virtual int InstancesCreated() = 0;
    // Puts a new engine into the running object table under OmniRig's class id.
    virtual HRESULT RegisterRunning() = 0;

    // The arguments of the last SendCustomCommand, as received.
    virtual const VARIANT& LastCommand() = 0;
    virtual LONG LastReplyLength() = 0;
    virtual const VARIANT& LastReplyEnd() = 0;

    virtual int SinkCount() = 0;
    // Raises an event on every subscribed sink; returns the first failing result, with its exception info.
    virtual HRESULT RaiseEvent(DISPID dispId, DISPPARAMS& params, EXCEPINFO& exception) = 0;

protected:
    ~FakeOmniRigControl() = default;
};

} // namespace tarvex::test

extern "C" {
tarvex::test::FakeOmniRigControl* FakeOmniRigControlInstance();
HRESULT STDAPICALLTYPE DllRegisterServer();
}
