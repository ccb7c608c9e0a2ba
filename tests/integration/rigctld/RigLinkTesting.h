#pragma once

#include "rig/OmniRig_TLB.h"
#include "rig/rigctld/RigctldServer.h"
#include "tests/support/EventLoopGapMeter.h"
#include "tests/support/RigctldClient.h"
#include "tests/support/Wait.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tarvex::test {

// The process's QCoreApplication, made on first use.
void EnsureApplication();

// Everything the rig link raised, in order.
struct RecordedEvents {
    int statusChanges = 0;
    std::vector<std::int32_t> params;
    std::vector<std::pair<std::string, std::string>> customReplies; // command, reply
    int eventsOfOtherRigs = 0;

    // Status changes alternate up, down, up...: an odd count is a link that is up.
    bool LinkUp() const { return statusChanges % 2 == 1; }
    void AttachTo(TOmniRigX& rigLink);
};

std::string BytesOf(const RigVariant& value);

// settings naming a radio model, as for a rigctld that the program started itself: the link may tune that
// daemon's cache.
RigLinkSettings OwnDaemonSettings(RigLinkSettings settings);

// A test of the rig link on a real rigctld.
class RigLinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    // A rig link connected to rigctld, once it reported the link up.
    std::unique_ptr<TOmniRigX> ConnectedRigLink(const RigLinkSettings& settings);

    std::shared_ptr<RigctldServerProvider> provider_;
    RecordedEvents events_;
};

} // namespace tarvex::test
