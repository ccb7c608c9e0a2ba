#include "rig/LinkState.h"

#include <gtest/gtest.h>
#include <vector>

namespace tarvex {
namespace {

std::vector<int> Pauses(LinkState& state, int count) {
    std::vector<int> pauses;
    for (int i = 0; i < count; ++i)
        pauses.push_back(state.TakeRetryPauseMs());
    return pauses;
}

// A link down for long is tried every 4 s, not ever more rarely; one that was up and fell again, or that
// moved to new settings, is tried again at once.
TEST(LinkState, RetryPausesDoubleUpTo4sAndStartOverOnceTheLinkWasUp) {
    LinkState state;
    EXPECT_EQ(Pauses(state, 7), (std::vector<int>{250, 500, 1000, 2000, 4000, 4000, 4000}));

    state.CameUp();
    state.WentDown("no answer");
    EXPECT_EQ(Pauses(state, 2), (std::vector<int>{250, 500}));

    state.RetryAfresh();
    EXPECT_EQ(Pauses(state, 1), (std::vector<int>{250}));
}

TEST(LinkState, TellsWhenTheLinkChangesAndWhyItIsDown) {
    LinkState state;
    EXPECT_EQ(state.Problem(), "not connected yet");
    state.WaitingFor("rigctld is starting");
    EXPECT_EQ(state.Problem(), "rigctld is starting");
    EXPECT_FALSE(state.WentDown("connection refused")) << "it was not up";
    EXPECT_EQ(state.Problem(), "connection refused");

    EXPECT_TRUE(state.CameUp());
    EXPECT_FALSE(state.CameUp()) << "already up";
    state.WaitingFor("rigctld is starting");
    EXPECT_TRUE(state.Up());
    EXPECT_EQ(state.Problem(), std::nullopt);

    EXPECT_TRUE(state.WentDown("the radio does not answer"));
    EXPECT_FALSE(state.Up());
    EXPECT_EQ(state.Problem(), "the radio does not answer");
}

} // namespace
} // namespace tarvex
