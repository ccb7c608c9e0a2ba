#pragma once

#include "rig/RigInterfaces.h"
#include "rig/com/ComApartment.h"
#include "rig/com/ComInterfaces.h"

#include <memory>

namespace tarvex::com {

// The program's rig interface over one COM rig pointer, released with the wrapper.
class ComRig final : public tarvex::IRigX {
public:
    ComRig(std::shared_ptr<ComApartment> apartment, ComPtr<com::IRigX> rig);

    std::int32_t FreqA() override;
    void SetFreqA(std::int32_t hz) override;
    std::int32_t FreqB() override;
    void SetFreqB(std::int32_t hz) override;
    std::int32_t Vfo() override;
    void SetVfo(std::int32_t code) override;
    std::int32_t Split() override;
    void SetSplit(std::int32_t code) override;
    std::int32_t Mode() override;
    void SetMode(std::int32_t code) override;
    void SendCustomCommand(const RigVariant& command, std::int32_t replyLength,
                           const RigVariant& replyEnd) override;

private:
    using Getter = HRESULT (STDMETHODCALLTYPE com::IRigX::*)(LONG*);
    using Setter = HRESULT (STDMETHODCALLTYPE com::IRigX::*)(LONG);

    std::int32_t Read(Getter getter, const char* property);
    void Write(Setter setter, std::int32_t value, const char* property);

    std::shared_ptr<ComApartment> apartment_;
    ComPtr<com::IRigX> rig_;
};

// The program's engine interface over the COM engine pointer. Rig1() and Rig2() fetch a fresh rig on every
// call.
class ComEngine final : public tarvex::IOmniRigX {
public:
    ComEngine(std::shared_ptr<ComApartment> apartment, ComPtr<com::IOmniRigX> engine);

    std::shared_ptr<tarvex::IRigX> Rig1() override;
    std::shared_ptr<tarvex::IRigX> Rig2() override;
    void SetDialogVisible(bool visible) override;

private:
    using RigGetter = HRESULT (STDMETHODCALLTYPE com::IOmniRigX::*)(com::IRigX**);
    std::shared_ptr<tarvex::IRigX> FetchRig(RigGetter getter, const char* property);

    std::shared_ptr<ComApartment> apartment_;
    ComPtr<com::IOmniRigX> engine_;
};

} // namespace tarvex::com
