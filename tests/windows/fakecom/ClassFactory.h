#pragma once

// The class factory both fake OmniRig servers offer for the engine class.

#include <functional>
#include <unknwn.h>

namespace tarvex::test::fake {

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

} // namespace tarvex::test::fake
