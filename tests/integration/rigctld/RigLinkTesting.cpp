#include "tests/integration/rigctld/RigLinkTesting.h"

namespace tarvex::test {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "rigctld_integration_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives as long as the process
}

EventLoopGapMeter::EventLoopGapMeter() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout,
                     [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
    timer_.start();
    sinceTick_.start();
}

void EventLoopGapMeter::Restart() {
    sinceTick_.restart();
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

std::string BytesOf(const RigVariant& value) {
    const VariantArray* array = value.Array();
    return array ? std::string(array->data.begin(), array->data.end()) : std::string();
}

} // namespace tarvex::test
