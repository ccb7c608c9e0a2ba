#pragma once

#include "rig/RigEventSink.h"

#include <atomic>
#include <memory>
#include <oaidl.h>

// COM objects are destroyed by their own Release, never through a base pointer, so the interfaces carry no
// virtual destructor.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

namespace tarvex::com {

// The COM face of the rig link's event sink: a dispatch object the server raises its events on. Each call
// becomes IRigEventSink::Invoke with the arguments as delivered (last first, named positions alongside). No
// C++ exception leaves it: a handler's error goes back to the server as DISP_E_EXCEPTION with its message.
class ComEventSink final : public IDispatch {
public:
    // A new sink with one reference, which the caller owns.
    static ComEventSink* Create(std::shared_ptr<IRigEventSink> sink);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** typeInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* dispIds) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispId, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

private:
    explicit ComEventSink(std::shared_ptr<IRigEventSink> sink);
    ~ComEventSink() = default;

    std::atomic<ULONG> references_{1};
    std::shared_ptr<IRigEventSink> sink_;
    const IID eventInterface_;
};

} // namespace tarvex::com

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
