#include "rig/com/ComApartment.h"

#include "rig/com/ComError.h"

#include <objbase.h>

namespace tarvex::com {

ComApartment::ComApartment() {
    CheckResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), "Joining a COM apartment");
}

// Balances the successful CoInitializeEx above (S_FALSE included, as COM counts it).
ComApartment::~ComApartment() {
    CoUninitialize();
}

} // namespace tarvex::com
