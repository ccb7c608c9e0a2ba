#pragma once

// The OmniRig engine and rig interfaces as the client binds them: by virtual-table slot. Only the members the
// program uses are named; the others are placeholders that keep the named ones in their slots. IDispatch
// fills slots 0-6, so the first own member of each interface is slot 7.

#include <oaidl.h>
#include <windows.h>

// COM objects are destroyed by their own Release, never through a base pointer, so the interfaces carry no
// virtual destructor.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

namespace tarvex::com {

struct IRigX : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Unused7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused12() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused13() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused14() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused15() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FreqA(LONG* hz) = 0; // 16
    virtual HRESULT STDMETHODCALLTYPE put_FreqA(LONG hz) = 0;  // 17
    virtual HRESULT STDMETHODCALLTYPE get_FreqB(LONG* hz) = 0; // 18
    virtual HRESULT STDMETHODCALLTYPE put_FreqB(LONG hz) = 0;  // 19
    virtual HRESULT STDMETHODCALLTYPE Unused20() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused21() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused22() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused23() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Vfo(LONG* code) = 0;   // 24
    virtual HRESULT STDMETHODCALLTYPE put_Vfo(LONG code) = 0;    // 25
    virtual HRESULT STDMETHODCALLTYPE get_Split(LONG* code) = 0; // 26
    virtual HRESULT STDMETHODCALLTYPE put_Split(LONG code) = 0;  // 27
    virtual HRESULT STDMETHODCALLTYPE Unused28() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused29() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused30() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused31() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused32() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused33() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Mode(LONG* code) = 0; // 34
    virtual HRESULT STDMETHODCALLTYPE put_Mode(LONG code) = 0;  // 35
    virtual HRESULT STDMETHODCALLTYPE Unused36() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused37() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused38() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused39() = 0;
    virtual HRESULT STDMETHODCALLTYPE SendCustomCommand(VARIANT command, LONG replyLength,
                                                        VARIANT replyEnd) = 0; // 40
    virtual HRESULT STDMETHODCALLTYPE Unused41() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused42() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused43() = 0;
};

struct IOmniRigX : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Unused7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused8() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Rig1(IRigX** rig) = 0; // 9
    virtual HRESULT STDMETHODCALLTYPE get_Rig2(IRigX** rig) = 0; // 10, beside Rig1 like the rig itself
    virtual HRESULT STDMETHODCALLTYPE Unused11() = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DialogVisible(VARIANT_BOOL visible) = 0; // 12
};

} // namespace tarvex::com

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
