// A raw command without an answer (length 0, no end), as a power set is sent, through a real rigctld.

#include "rig/rigctld/RigctldServer.h"
#include "tests/integration/rigctld/LoggingProxy.h"
#include "tests/integration/rigctld/RigLinkTesting.h"
#include "tests/support/SimulatedRadio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using ::testing::Contains;

TEST(RigctldRawSetTest, ACommandWithoutAnswerIsSentWithoutWaitingAndRepliesEmpty) {
    EnsureApplication();
    SimulatedRadio radio;
    LoggingProxy proxy(radio.Port());
    RigLinkSettings settings = radio.LinkSettings(100);
    settings.Port = proxy.Port();
    TOmniRigX rigLink(std::make_shared<RigctldServerProvider>(settings));
    RecordedEvents events;
    events.AttachTo(rigLink);
    rigLink.Connect();
    ASSERT_TRUE(WaitUntil([&] { return events.statusChanges == 1; }));

    rigLink.Rig1()->SendCustomCommand(RigVariant::ByteArray("EX048075;"), 0, RigVariant::ByteArray(""));
    ASSERT_TRUE(WaitUntil([&] { return !events.customReplies.empty(); }));
    EXPECT_EQ(events.customReplies.front(), std::make_pair(std::string("EX048075;"), std::string()));
    EXPECT_EQ(radio.StateValue("power"), "075");
    // "0": rigctld reads no reply; an end byte would hold it until its serial timeout.
    EXPECT_THAT(proxy.ClientLines(), Contains("+W EX048075; 0"));
}

} // namespace
} // namespace tarvex::test
