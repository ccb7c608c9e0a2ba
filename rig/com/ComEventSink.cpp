#include "rig/com/ComEventSink.h"

#include "rig/ParamCodes.h"
#include "rig/RigError.h"
#include "rig/com/ComError.h"
#include "rig/com/ComVariant.h"

#include <utility>

namespace tarvex::com {

namespace {

void ReportException(EXCEPINFO* exception, const char* message) {
    if (!exception)
        return;
    *exception = EXCEPINFO{};
    exception->bstrSource = SysAllocString(L"Tarvex");
    exception->bstrDescription = SysAllocString(Widen(message).c_str());
    exception->scode = E_FAIL;
}

} // namespace

ComEventSink* ComEventSink::Create(std::shared_ptr<IRigEventSink> sink) {
    return new ComEventSink(std::move(sink));
}

ComEventSink::ComEventSink(std::shared_ptr<IRigEventSink> sink)
    : sink_(std::move(sink)), eventInterface_(ParseGuid(DIID_IOmniRigXEvents)) {}

HRESULT ComEventSink::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, eventInterface_)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ComEventSink::AddRef() {
    return ++references_;
}

ULONG ComEventSink::Release() {
    const ULONG left = --references_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT ComEventSink::GetTypeInfoCount(UINT* count) {
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT ComEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** typeInfo) {
    if (typeInfo)
        *typeInfo = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT ComEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT ComEventSink::Invoke(DISPID dispId, REFIID iid, LCID, WORD, DISPPARAMS* params, VARIANT*,
                             EXCEPINFO* exception, UINT* argumentError) {
    if (!IsEqualIID(iid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (!params || (params->cArgs > 0 && !params->rgvarg) || params->cNamedArgs > params->cArgs ||
        (params->cNamedArgs > 0 && !params->rgdispidNamedArgs))
        return E_INVALIDARG;

    DispatchArguments arguments;
    for (UINT i = 0; i < params->cArgs; ++i) {
        try {
            arguments.args.push_back(FromComVariant(params->rgvarg[i]));
        } catch (...) {
            if (argumentError)
                *argumentError = i;
            return DISP_E_TYPEMISMATCH;
        }
    }

    // The server called us; what a handler raises must not unwind into it.
    try {
        arguments.namedArgIds.assign(params->rgdispidNamedArgs,
                                     params->rgdispidNamedArgs + params->cNamedArgs);
        sink_->Invoke(dispId, arguments);
    } catch (const std::exception& error) {
        ReportException(exception, error.what());
        return DISP_E_EXCEPTION;
    } catch (...) {
        ReportException(exception, "Unknown error in an event handler");
        return DISP_E_EXCEPTION;
    }
    return S_OK;
}

} // namespace tarvex::com
