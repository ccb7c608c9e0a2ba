#pragma once

// The class factory both fake OmniRig servers offer for the engine class.

#include <functional>
#include <unknwn.h>

namespace tarvex::test::fake {

// COM objects are destroyed by their own Release, never through a base pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class ClassFactory final : public IClassFactory {
public:
    // Makes the object a client asks for and queries it for the interface.
    using Create = std::function<HRESULT(REFIID iid, void** object)>;

    explicit ClassFactory(Create create) : create_(std::move(create)) {}
    ClassFactory(const ClassFactory&) = delete;
    ClassFactory& operator=(const ClassFactory&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    // Lives as long as the server that offers it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    Create create_;
};

#pragma GCC diagnostic pop

} // namespace tarvex::test::fake
