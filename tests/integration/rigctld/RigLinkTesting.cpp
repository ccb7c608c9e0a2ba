#include "tests/integration/rigctld/RigLinkTesting.h"

#include <QCoreApplication>

namespace tarvex::test {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "rigctld_integration_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives as long as the process
}

void RecordedEvents::AttachTo(TOmniRigX& rigLink) {
    rigLink.OnStatusChange = [this](TOmniRigX&, std::int32_t rig) {
        eventsOfOtherRigs += rig != 1;
        ++statusChanges;
    };
    rigLink.OnParamsChange = [this](TOmniRigX&, std::int32_t rig, std::int32_t changed) {
        eventsOfOtherRigs += rig != 1;
        params.push_back(changed);
    };
    rigLink.OnCustomReply = [this](TOmniRigX&, std::int32_t rig, const RigVariant& command,
                                   const RigVariant& reply) {
        eventsOfOtherRigs += rig != 1;
        customReplies.emplace_back(BytesOf(command), BytesOf(reply));
    };
}

RigLinkSettings OwnDaemonSettings(RigLinkSettings settings) {
    settings.Model = 1035; // the FT-991, the simulated radio's
    return settings;
}

std::string BytesOf(const RigVariant& value) {
    const VariantArray* array = value.Array();
    return array ? std::string(array->data.begin(), array->data.end()) : std::string();
}

std::unique_ptr<TOmniRigX> RigLinkTest::ConnectedRigLink(const RigLinkSettings& settings) {
    provider_ = std::make_shared<RigctldServerProvider>(settings);
    auto rigLink = std::make_unique<TOmniRigX>(provider_);
    events_.AttachTo(*rigLink);
    rigLink->Connect();
    EXPECT_TRUE(WaitUntil([&] { return events_.LinkUp(); })) << "the link never came up";
    return rigLink;
}

} // namespace tarvex::test
