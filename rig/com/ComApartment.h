#pragma once

#include <wrl/client.h>

namespace tarvex::com {

template <typename Interface> using ComPtr = Microsoft::WRL::ComPtr<Interface>;

// Where QueryInterface and its kin write an interface pointer.
template <typename Interface> void** OutPointer(ComPtr<Interface>& pointer) {
    return reinterpret_cast<void**>(pointer.ReleaseAndGetAddressOf());
}

// Joins the calling thread to a single-threaded COM apartment for as long as it lives. Everything that holds
// a server pointer shares it, so the apartment outlasts the last pointer. Raises RigError when the thread is
// already in the multithreaded apartment, where events would arrive on other threads.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
};

} // namespace tarvex::com
