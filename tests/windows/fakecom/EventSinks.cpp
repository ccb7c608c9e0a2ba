/*
 * Keeps subscribers as pairs of a cookie and a counted IDispatch pointer, and delivers events to
 * them. A client gets the connection point through its engine, and Advise and Unadvise on it go
 * straight to the shared list, which Raise then walks. The connection point has no count of its
 * own: a reference to it is a reference to the engine.
 */
#include "tests/windows/fakecom/EventSinks.h"

#include <algorithm>
#include <olectl.h>

namespace tarvex::test::fake {

namespace {

// Codes that mean the subscriber can no longer be reached, as opposed to a failure its handler
// returned.
bool Gone(HRESULT result) {
    return result == RPC_E_DISCONNECTED || result == CO_E_OBJNOTCONNECTED ||
           result == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) ||
           result == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED);
}

void Free(EXCEPINFO& exception) {
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    exception = EXCEPINFO{};
}

} // namespace

const IID& EventInterfaceId() {
    static const IID id{0x2219175F, 0xE561, 0x47E7, {0xAD, 0x17, 0x73, 0xC4, 0xD8, 0x89, 0x1A, 0xA1}};
    return id;
}

HRESULT EventSinks::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie)
        return E_POINTER;
    if (refuseSubscriptions)
        return CONNECT_E_ADVISELIMIT;
    IDispatch* events = nullptr;
    // The reference this query adds is the one the list keeps and later releases.
    if (FAILED(sink->QueryInterface(EventInterfaceId(), reinterpret_cast<void**>(&events))))
        return CONNECT_E_CANNOTCONNECT;
    *cookie = nextCookie_++;
    sinks_.emplace_back(*cookie, events);
    return S_OK;
}

HRESULT EventSinks::Unadvise(DWORD cookie) {
    const auto sink = std::find_if(sinks_.begin(), sinks_.end(),
                                   [cookie](const auto& entry) { return entry.first == cookie; });
    if (sink == sinks_.end())
        return CONNECT_E_NOCONNECTION;
    if (keepOnUnadvise)
        return S_OK;
    // The pointer is read before the erase invalidates the iterator, and released once the list no
    // longer holds it.
    IDispatch* events = sink->second;
    sinks_.erase(sink);
    events->Release();
    return S_OK;
}

void EventSinks::Clear() {
    for (const auto& [cookie, sink] : sinks_)
        sink->Release();
    sinks_.clear();
}

HRESULT EventSinks::Raise(DISPID id, DISPPARAMS& params, EXCEPINFO* firstException) {
    // Works on a copy with references of its own, since a handler that unsubscribes changes sinks_
    // and gives up the list's reference during the loop.
    std::vector<std::pair<DWORD, IDispatch*>> sinks = sinks_;
    for (const auto& [cookie, sink] : sinks)
        sink->AddRef();
    HRESULT firstFailure = S_OK;
    if (firstException)
        *firstException = EXCEPINFO{};
    for (const auto& [cookie, sink] : sinks) {
        EXCEPINFO exception{};
        UINT argumentError = 0;
        const HRESULT result = sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                            nullptr, &exception, &argumentError);
        if (FAILED(result) && SUCCEEDED(firstFailure)) {
            firstFailure = result;
            // The swap hands the strings to the caller and leaves an empty record behind, so Free
            // below does not release them. Later failures are freed at once.
            if (firstException)
                std::swap(*firstException, exception);
        }
        Free(exception);
        if (Gone(result))
            Unadvise(cookie);
        sink->Release();
    }
    return firstFailure;
}

HRESULT STDMETHODCALLTYPE EventConnectionPoint::QueryInterface(REFIID iid, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
        AddRef();
        *object = static_cast<IConnectionPoint*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE EventConnectionPoint::GetConnectionInterface(IID* iid) {
    *iid = EventInterfaceId();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE
EventConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
    engine_.AddRef();
    *container = &engine_;
    return S_OK;
}

HRESULT EventConnectionPoint::Find(REFIID iid, IConnectionPoint** point) {
    if (!IsEqualIID(iid, EventInterfaceId())) {
        *point = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    AddRef();
    *point = this;
    return S_OK;
}

} // namespace tarvex::test::fake
