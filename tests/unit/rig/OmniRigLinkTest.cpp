#include "rig/OmniRig_TLB.h"
#include "rig/ParamCodes.h"
#include "rig/RigError.h"
#include "tests/support/TestRigServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestRigServer;
using ::testing::ElementsAre;

class OmniRigLinkTest : public ::testing::Test {
protected:
    std::shared_ptr<TestRigServer> server = std::make_shared<TestRigServer>();
};

TEST_F(OmniRigLinkTest, ConnectUsesTheRunningServerBeforeCreatingOne) {
    server->running = true;
    TOmniRigX link(server);
    link.Connect();
    EXPECT_THAT(server->providerCalls, ElementsAre("GetActiveObject", "Advise", "QueryEngine"));
}

TEST_F(OmniRigLinkTest, ConnectCreatesAnInstanceWhenNoneRuns) {
    TOmniRigX link(server);
    link.Connect();
    EXPECT_THAT(server->providerCalls,
                ElementsAre("GetActiveObject", "CreateInstance", "Advise", "QueryEngine"));
    EXPECT_EQ(server->SubscriberCount(), 1u);
}

TEST_F(OmniRigLinkTest, ConnectTwiceDoesNothingTheSecondTime) {
    TOmniRigX link(server);
    link.Connect();
    link.Connect();
    EXPECT_EQ(server->providerCalls.size(), 4u);
}

TEST_F(OmniRigLinkTest, MissingServerClassFailsAndLeavesTheLinkUnconnected) {
    server->creatable = false;
    TOmniRigX link(server);
    EXPECT_THROW(link.Connect(), RigError);
    EXPECT_EQ(server->SubscriberCount(), 0u);
    // DefaultInterface tries once more and passes the server's error on.
    EXPECT_THROW(link.DefaultInterface(), RigError);
    EXPECT_THAT(server->providerCalls,
                ElementsAre("GetActiveObject", "CreateInstance", "GetActiveObject", "CreateInstance"));
}

TEST_F(OmniRigLinkTest, FailedEngineQueryKeepsTheSubscription) {
    server->providesEngine = false;
    TOmniRigX link(server);
    EXPECT_THROW(link.Connect(), RigError);
    EXPECT_EQ(server->SubscriberCount(), 1u);
}

TEST_F(OmniRigLinkTest, RetryAfterFailedEngineQueryDoesNotSubscribeTwice) {
    server->providesEngine = false;
    TOmniRigX link(server);
    EXPECT_THROW(link.Connect(), RigError);
    server->providesEngine = true;
    link.Connect();
    EXPECT_EQ(server->SubscriberCount(), 1u);
}

TEST_F(OmniRigLinkTest, ServerWithoutConnectionPointIsUsedUnsubscribed) {
    server->hasConnectionPoint = false;
    TOmniRigX link(server);
    link.Connect();
    EXPECT_EQ(server->SubscriberCount(), 0u);
    EXPECT_EQ(link.Rig1()->FreqA(), 14074000);
}

TEST_F(OmniRigLinkTest, DefaultInterfaceConnectsOnFirstUse) {
    TOmniRigX link(server);
    EXPECT_NE(link.DefaultInterface(), nullptr);
    EXPECT_EQ(server->SubscriberCount(), 1u);
}

TEST_F(OmniRigLinkTest, DefaultInterfaceWithoutEngineRaisesTheAssertionText) {
    server->engineIsNull = true;
    TOmniRigX link(server);
    try {
        link.DefaultInterface();
        FAIL() << "no error raised";
    } catch (const RigError& error) {
        EXPECT_STREQ(error.what(), "DefaultInterface is NULL. Component is not connected to Server. You must "
                                   "call 'Connect' or 'ConnectTo' before this operation");
    }
}

TEST_F(OmniRigLinkTest, EachRigOperationFetchesRig1Afresh) {
    TOmniRigX link(server);
    link.Rig1()->FreqA();
    link.Rig1()->SetFreqB(7000000);
    EXPECT_EQ(server->rig1Fetches, 2);
    EXPECT_THAT(server->calls, ElementsAre("get FreqA", "set FreqB 7000000"));
}

TEST_F(OmniRigLinkTest, DetachCancelsTheSubscriptionAndReleasesTheEngine) {
    TOmniRigX link(server);
    link.Connect();
    link.Detach();
    EXPECT_EQ(server->SubscriberCount(), 0u);
    EXPECT_EQ(server->providerCalls.back(), "Unadvise");
    // The next use connects again.
    link.DefaultInterface();
    EXPECT_EQ(server->SubscriberCount(), 1u);
}

TEST_F(OmniRigLinkTest, DialogVisibleReachesTheEngine) {
    TOmniRigX link(server);
    link.DefaultInterface()->SetDialogVisible(true);
    EXPECT_EQ(server->dialogVisible, true);
}

// Event dispatch ---------------------------------------------------------------------------------------

struct Received {
    std::vector<std::string> events;
};

void AttachAll(TOmniRigX& link, Received& received) {
    link.OnVisibleChange = [&](TOmniRigX&) { received.events.push_back("VisibleChange"); };
    link.OnRigTypeChange = [&](TOmniRigX&, std::int32_t rig) {
        received.events.push_back("RigTypeChange " + std::to_string(rig));
    };
    link.OnStatusChange = [&](TOmniRigX&, std::int32_t rig) {
        received.events.push_back("StatusChange " + std::to_string(rig));
    };
    link.OnParamsChange = [&](TOmniRigX&, std::int32_t rig, std::int32_t params) {
        received.events.push_back("ParamsChange " + std::to_string(rig) + " " + std::to_string(params));
    };
    link.OnCustomReply = [&](TOmniRigX&, std::int32_t rig, const RigVariant& command,
                             const RigVariant& reply) {
        const auto text = [](const RigVariant& v) {
            return std::string(v.Array()->data.begin(), v.Array()->data.end());
        };
        received.events.push_back("CustomReply " + std::to_string(rig) + " " + text(command) + " " +
                                  text(reply));
    };
}

TEST_F(OmniRigLinkTest, EventsReachTheirHandlersWithArgumentsInDeclarationOrder) {
    TOmniRigX link(server);
    Received received;
    AttachAll(link, received);
    link.Connect();

    server->Raise(DISPID_VisibleChange, {});
    server->Raise(DISPID_RigTypeChange, {{RigVariant(2)}, {}});
    server->RaiseStatusChange(1);
    server->RaiseParamsChange(1, 0x100);
    server->RaiseCustomReply(1, RigVariant::ByteArray("EX048;"), RigVariant::ByteArray("EX048050;"));
    server->Raise(6, {{RigVariant(1)}, {}}); // unknown ids are ignored

    EXPECT_THAT(received.events, ElementsAre("VisibleChange", "RigTypeChange 2", "StatusChange 1",
                                             "ParamsChange 1 256", "CustomReply 1 EX048; EX048050;"));
}

TEST_F(OmniRigLinkTest, NamedArgumentsAreHonoured) {
    struct Case {
        const char* name;
        DispatchArguments arguments;
    };
    const Case cases[] = {
        {"positional, last first", {{RigVariant(0x100), RigVariant(1)}, {}}},
        {"both named, in declaration order", {{RigVariant(1), RigVariant(0x100)}, {0, 1}}},
        {"both named, last first", {{RigVariant(0x100), RigVariant(1)}, {1, 0}}},
        {"only Params named", {{RigVariant(0x100), RigVariant(1)}, {1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<TestRigServer>();
        TOmniRigX link(fresh);
        Received received;
        AttachAll(link, received);
        link.Connect();
        EXPECT_TRUE(fresh->Raise(DISPID_ParamsChange, c.arguments));
        EXPECT_THAT(received.events, ElementsAre("ParamsChange 1 256"));
    }
}

TEST_F(OmniRigLinkTest, BadArgumentsRaiseInsteadOfReadingPastTheArray) {
    TOmniRigX link(server);
    Received received;
    AttachAll(link, received);
    link.Connect();
    EXPECT_FALSE(server->Raise(DISPID_ParamsChange, {{RigVariant(1)}, {}}));
    EXPECT_FALSE(server->Raise(DISPID_StatusChange, {{RigVariant(1)}, {5}}));
    EXPECT_FALSE(server->Raise(DISPID_StatusChange, {{RigVariant::ByteArray("x")}, {}}));
    EXPECT_TRUE(received.events.empty());
}

TEST_F(OmniRigLinkTest, EmptySlotsDispatchNothing) {
    TOmniRigX link(server);
    link.Connect();
    EXPECT_TRUE(server->RaiseParamsChange(1, 0));
    EXPECT_TRUE(server->RaiseCustomReply(1, {}, {}));
}

TEST_F(OmniRigLinkTest, HandlerErrorLeavesTheSinkAndReachesTheServer) {
    TOmniRigX link(server);
    link.OnStatusChange = [](TOmniRigX&, std::int32_t) { throw RigError("handler failed"); };
    link.Connect();
    const auto sink = server->LatestSink();
    EXPECT_THROW(sink->Invoke(DISPID_StatusChange, {{RigVariant(1)}, {}}), RigError);
    EXPECT_FALSE(server->RaiseStatusChange(1));
    EXPECT_THAT(server->handlerErrors, ElementsAre("handler failed"));
}

TEST_F(OmniRigLinkTest, SinkOutlivingTheLinkAcceptsEventsAndDispatchesNothing) {
    std::shared_ptr<IRigEventSink> sink;
    Received received;
    {
        TOmniRigX link(server);
        AttachAll(link, received);
        link.Connect();
        sink = server->LatestSink();
    }
    EXPECT_EQ(server->SubscriberCount(), 0u);
    EXPECT_NO_THROW(sink->Invoke(DISPID_StatusChange, {{RigVariant(1)}, {}}));
    EXPECT_TRUE(received.events.empty());
}

} // namespace
} // namespace tarvex
