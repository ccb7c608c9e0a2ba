#include "rig/com/OmniRigComProvider.h"

#include "rig/RigError.h"
#include "rig/com/ComApartment.h"
#include "rig/com/ComEngine.h"
#include "rig/com/ComError.h"
#include "rig/com/ComEventSink.h"

#include <map>
#include <ocidl.h>
#include <oleauto.h>
#include <utility>

namespace tarvex {

namespace {

using com::CheckResult;
using com::ComPtr;
using com::OutPointer;

// A server object as COM handed it out, before the engine interface is asked for.
class ComServerObject final : public IRigServerObject {
public:
    ComServerObject(std::shared_ptr<com::ComApartment> apartment, ComPtr<IUnknown> object)
        : apartment_(std::move(apartment)), object_(std::move(object)),
          eventInterface_(com::ParseGuid(DIID_IOmniRigXEvents)) {}

    std::optional<std::uint32_t> Advise(std::shared_ptr<IRigEventSink> sink) override {
        // A server without the event connection point is simply not subscribed.
        ComPtr<IConnectionPointContainer> container;
        if (FAILED(object_->QueryInterface(IID_IConnectionPointContainer, OutPointer(container))))
            return std::nullopt;
        ComPtr<IConnectionPoint> point;
        if (FAILED(container->FindConnectionPoint(eventInterface_, point.ReleaseAndGetAddressOf())))
            return std::nullopt;

        ComPtr<IDispatch> comSink;
        comSink.Attach(com::ComEventSink::Create(std::move(sink)));
        DWORD cookie = 0;
        CheckResult(point->Advise(comSink.Get(), &cookie), "Subscribing to OmniRig's events");
        connections_[cookie] = std::move(point);
        return cookie;
    }

    void Unadvise(std::uint32_t cookie) override {
        const auto connection = connections_.find(cookie);
        if (connection == connections_.end())
            throw RigError("Unsubscribing from OmniRig's events failed: unknown subscription");
        const ComPtr<IConnectionPoint> point = std::move(connection->second);
        connections_.erase(connection);
        CheckResult(point->Unadvise(cookie), "Unsubscribing from OmniRig's events");
    }

    std::shared_ptr<IOmniRigX> QueryEngine() override {
        ComPtr<com::IOmniRigX> engine;
        CheckResult(object_->QueryInterface(com::ParseGuid(IID_IOmniRigX), OutPointer(engine)),
                    "Asking OmniRig for its engine");
        return std::make_shared<com::ComEngine>(apartment_, std::move(engine));
    }

private:
    std::shared_ptr<com::ComApartment> apartment_;
    ComPtr<IUnknown> object_;
    const IID eventInterface_;
    std::map<DWORD, ComPtr<IConnectionPoint>> connections_;
};

} // namespace

OmniRigComProvider::OmniRigComProvider(std::string_view classId) : classId_(com::ParseGuid(classId)) {}

OmniRigComProvider::~OmniRigComProvider() = default;

std::shared_ptr<com::ComApartment> OmniRigComProvider::Apartment() {
    if (!apartment_)
        apartment_ = std::make_shared<com::ComApartment>();
    return apartment_;
}

std::shared_ptr<IRigServerObject> OmniRigComProvider::GetActiveObject() {
    auto apartment = Apartment();
    ComPtr<IUnknown> object;
    if (FAILED(::GetActiveObject(classId_, nullptr, object.ReleaseAndGetAddressOf())) || !object)
        return nullptr;
    return std::make_shared<ComServerObject>(std::move(apartment), std::move(object));
}

std::shared_ptr<IRigServerObject> OmniRigComProvider::CreateInstance() {
    auto apartment = Apartment();
    ComPtr<IUnknown> object;
    CheckResult(CoCreateInstance(classId_, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                 OutPointer(object)),
                "Starting OmniRig");
    return std::make_shared<ComServerObject>(std::move(apartment), std::move(object));
}

} // namespace tarvex
