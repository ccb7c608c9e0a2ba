#include "rig/com/ComEngine.h"

#include "rig/RigError.h"
#include "rig/com/ComError.h"
#include "rig/com/ComVariant.h"

#include <string>
#include <utility>

namespace tarvex::com {

ComRig::ComRig(std::shared_ptr<ComApartment> apartment, ComPtr<com::IRigX> rig)
    : apartment_(std::move(apartment)), rig_(std::move(rig)) {}

std::int32_t ComRig::Read(Getter getter, const char* property) {
    LONG value = 0;
    CheckResult((rig_.Get()->*getter)(&value), std::string("Reading ") + property);
    return value;
}

void ComRig::Write(Setter setter, std::int32_t value, const char* property) {
    CheckResult((rig_.Get()->*setter)(value), std::string("Setting ") + property);
}

std::int32_t ComRig::FreqA() {
    return Read(&com::IRigX::get_FreqA, "FreqA");
}
void ComRig::SetFreqA(std::int32_t hz) {
    Write(&com::IRigX::put_FreqA, hz, "FreqA");
}
std::int32_t ComRig::FreqB() {
    return Read(&com::IRigX::get_FreqB, "FreqB");
}
void ComRig::SetFreqB(std::int32_t hz) {
    Write(&com::IRigX::put_FreqB, hz, "FreqB");
}
std::int32_t ComRig::Vfo() {
    return Read(&com::IRigX::get_Vfo, "Vfo");
}
void ComRig::SetVfo(std::int32_t code) {
    Write(&com::IRigX::put_Vfo, code, "Vfo");
}
std::int32_t ComRig::Split() {
    return Read(&com::IRigX::get_Split, "Split");
}
void ComRig::SetSplit(std::int32_t code) {
    Write(&com::IRigX::put_Split, code, "Split");
}
std::int32_t ComRig::Mode() {
    return Read(&com::IRigX::get_Mode, "Mode");
}
void ComRig::SetMode(std::int32_t code) {
    Write(&com::IRigX::put_Mode, code, "Mode");
}

void ComRig::SendCustomCommand(const RigVariant& command, std::int32_t replyLength,
                               const RigVariant& replyEnd) {
    // The variants go by value; the server copies what it keeps, and ours are cleared here.
    ScopedVariant comCommand = ToComVariant(command);
    ScopedVariant comReplyEnd = ToComVariant(replyEnd);
    CheckResult(rig_->SendCustomCommand(comCommand.value(), replyLength, comReplyEnd.value()),
                "Sending a custom command");
}

ComEngine::ComEngine(std::shared_ptr<ComApartment> apartment, ComPtr<com::IOmniRigX> engine)
    : apartment_(std::move(apartment)), engine_(std::move(engine)) {}

std::shared_ptr<tarvex::IRigX> ComEngine::FetchRig(RigGetter getter, const char* property) {
    ComPtr<com::IRigX> rig;
    CheckResult((engine_.Get()->*getter)(rig.ReleaseAndGetAddressOf()), std::string("Reading ") + property);
    if (!rig)
        throw RigError(std::string("Reading ") + property + " failed: the server returned no rig");
    return std::make_shared<ComRig>(apartment_, std::move(rig));
}

std::shared_ptr<tarvex::IRigX> ComEngine::Rig1() {
    return FetchRig(&com::IOmniRigX::get_Rig1, "Rig1");
}

std::shared_ptr<tarvex::IRigX> ComEngine::Rig2() {
    return FetchRig(&com::IOmniRigX::get_Rig2, "Rig2");
}

void ComEngine::SetDialogVisible(bool visible) {
    CheckResult(engine_->put_DialogVisible(visible ? VARIANT_TRUE : VARIANT_FALSE), "Setting DialogVisible");
}

} // namespace tarvex::com
