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

using RigctldRawSetTest = RigLinkTest;

TEST_F(RigctldRawSetTest, ACommandWithoutAnswerIsSentWithoutWaitingAndRepliesEmpty) {
    SimulatedRadio radio;
    LoggingProxy proxy(radio.Port());
    RigLinkSettings settings = radio.LinkSettings(100);
    settings.Port = proxy.Port();
    const auto rigLink = ConnectedRigLink(settings);

    rigLink->Rig1()->SendCustomCommand(RigVariant::ByteArray("EX048075;"), 0, RigVariant::ByteArray(""));
    ASSERT_TRUE(WaitUntil([&] { return !events_.customReplies.empty(); }));
    EXPECT_EQ(events_.customReplies.front(), std::make_pair(std::string("EX048075;"), std::string()));
    EXPECT_EQ(radio.StateValue("power"), "075");
    // "0": rigctld reads no reply; an end byte would hold it until its serial timeout.
    EXPECT_THAT(proxy.ClientLines(), Contains("+W EX048075; 0"));
}

} // namespace
} // namespace tarvex::test
