/*
 * Hands out the factory itself for its two interfaces and passes creation requests on to the
 * callback given at construction.
 */
#include "tests/windows/fakecom/ClassFactory.h"

namespace tarvex::test::fake {

HRESULT STDMETHODCALLTYPE ClassFactory::QueryInterface(REFIID iid, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        // No AddRef here, because the count is fixed.
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    *object = nullptr;
    return outer ? CLASS_E_NOAGGREGATION : create_(iid, object);
}

} // namespace tarvex::test::fake
