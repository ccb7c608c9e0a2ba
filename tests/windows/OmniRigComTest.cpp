/*
 * Exercises the COM client against a fake OmniRig in the same process. A TOmniRigX connects
 * through OmniRigComProvider, the tests work on the interfaces it hands out, and
 * FakeOmniRigControl tells which calls arrived, makes chosen slots fail and raises events. For
 * events the fixture packs arguments as a server would, and the tests compare what the handlers
 * saw. The fake's record and switches are shared by the tests, so the fixture resets them before
 * and after each one.
 */
#include "rig/OmniRig_TLB.h"
#include "rig/ParamCodes.h"
#include "rig/RigError.h"
#include "rig/com/ComApartment.h"
#include "rig/com/ComError.h"
#include "rig/com/OmniRigComProvider.h"
#include "tests/windows/fake/FakeOmniRigControl.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using test::FakeOmniRigControl;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<std::string> Calls(FakeOmniRigControl& fake) {
    std::vector<std::string> calls;
    for (int i = 0; i < fake.CallCount(); ++i)
        calls.emplace_back(fake.Call(i));
    return calls;
}

// An automation variant built by the test the way a server would, cleared when done.
class Arg {
public:
    static Arg Int(LONG value) {
        Arg arg;
        V_VT(&arg.value_) = VT_I4;
        V_I4(&arg.value_) = value;
        return arg;
    }
    static Arg Bytes(const std::string& bytes) {
        Arg arg;
        // Element count first, then lower bound 0. Empty bytes give a valid array with no
        // elements.
        SAFEARRAYBOUND bound{static_cast<ULONG>(bytes.size()), 0};
        SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, &bound);
        void* data = nullptr;
        SafeArrayAccessData(array, &data);
        std::copy(bytes.begin(), bytes.end(), static_cast<char*>(data));
        SafeArrayUnaccessData(array);
        // Once type and array are in the variant, VariantClear in the destructor frees the array.
        V_VT(&arg.value_) = VT_ARRAY | VT_UI1;
        V_ARRAY(&arg.value_) = array;
        return arg;
    }
    static Arg Copy(const VARIANT& value) {
        Arg arg;
        // VariantCopy duplicates an array, so the copy and its source are cleared independently.
        VariantCopy(&arg.value_, const_cast<VARIANT*>(&value));
        return arg;
    }
    // Takes the contents over with a shallow copy and marks the source empty without clearing it,
    // so an array has one owner and is freed once. Declaring this also rules out copying an Arg.
    Arg(Arg&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
    ~Arg() { VariantClear(&value_); }

    const VARIANT& value() const { return value_; }

private:
    // The destructor clears the variant, so it needs a valid type from the start.
    Arg() { VariantInit(&value_); }
    VARIANT value_;
};

// Arg can be moved but not copied, which rules out a braced initializer list; the fold pushes the
// values one by one, left to right.
template <typename... Values> std::vector<Arg> Args(Values&&... values) {
    std::vector<Arg> args;
    (args.push_back(std::forward<Values>(values)), ...);
    return args;
}

// The bytes of a one-dimensional safe array, or nullopt when the variant holds something else or the array
// is not zero-based.
std::optional<std::string> ZeroBasedBytes(const VARIANT& value) {
    if (V_VT(&value) != (VT_ARRAY | VT_UI1) || SafeArrayGetDim(V_ARRAY(&value)) != 1)
        return std::nullopt;
    LONG lower = -1;
    LONG upper = -1;
    SafeArrayGetLBound(V_ARRAY(&value), 1, &lower);
    SafeArrayGetUBound(V_ARRAY(&value), 1, &upper);
    if (lower != 0)
        return std::nullopt;
    void* data = nullptr;
    SafeArrayAccessData(V_ARRAY(&value), &data);
    // The lower bound is known to be 0 here, so upper + 1 is the size; an empty array has upper -1
    // and gives 0 bytes.
    std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(upper + 1));
    SafeArrayUnaccessData(V_ARRAY(&value));
    return bytes;
}

// Gives each test a reset fake and a fresh, unconnected link. The Raise helpers take their Args by
// value and so keep the contents alive during the call, while the VARIANTs collected from them are
// shallow copies that must not be cleared.
class OmniRigComTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(DllRegisterServer(), S_OK); }

    OmniRigComTest() { fake_.Reset(0); }
    // This body runs before the members are destroyed, so the fake is reset while link_ may still
    // be connected.
    ~OmniRigComTest() override { fake_.Reset(0); }

    // Raises an event from the fake with the arguments in declaration order, delivered last first.
    HRESULT Raise(DISPID dispId, std::vector<Arg> declared) {
        // Automation passes positional arguments in reverse: a declared (rig, params) is delivered
        // as (params, rig).
        std::vector<VARIANT> delivered;
        for (auto arg = declared.rbegin(); arg != declared.rend(); ++arg)
            delivered.push_back(arg->value());
        return RaiseDelivered(dispId, delivered, {});
    }

    // Raises an event with the arguments as delivered and their declared positions alongside.
    HRESULT RaiseNamed(DISPID dispId, std::vector<Arg> delivered, std::vector<DISPID> positions) {
        // positions[i] is the declared index of delivered[i]. With {0, 1} the first value
        // delivered is the first one declared, so nothing is reversed here.
        std::vector<VARIANT> values;
        for (const auto& arg : delivered)
            values.push_back(arg.value());
        return RaiseDelivered(dispId, values, std::move(positions));
    }

    // DISPPARAMS only borrows the memory of both vectors. Empty positions mean that the arguments
    // are purely positional.
    HRESULT RaiseDelivered(DISPID dispId, std::vector<VARIANT>& values, std::vector<DISPID> positions) {
        DISPPARAMS params{values.data(), positions.data(), static_cast<UINT>(values.size()),
                          static_cast<UINT>(positions.size())};
        EXCEPINFO exception{};
        const HRESULT result = fake_.RaiseEvent(dispId, params, exception);
        // The caller owns the strings in EXCEPINFO, so the description is copied before they are
        // freed. SysFreeString accepts null, which covers events that set none of them.
        lastDescription_ = exception.bstrDescription ? exception.bstrDescription : L"";
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        return result;
    }

    // Declared before link_, so the apartment is set up before the link exists and goes away after
    // it.
    com::ComApartment apartment_;
    FakeOmniRigControl& fake_ = *FakeOmniRigControlInstance();
    std::unique_ptr<TOmniRigX> link_ = std::make_unique<TOmniRigX>(std::make_shared<OmniRigComProvider>());
    std::wstring lastDescription_;
};

// The fake's instance counter tells the two ways of connecting apart: 1 when the link had to
// create the server, 0 in the next test, where a running one is registered first.
TEST_F(OmniRigComTest, ConnectCreatesTheServerWhenNoneIsRunning) {
    link_->Connect();
    EXPECT_EQ(fake_.InstancesCreated(), 1);
    EXPECT_EQ(fake_.SinkCount(), 1);
    EXPECT_EQ(link_->Rig()->FreqA(), 14074000);
}

TEST_F(OmniRigComTest, ConnectTakesTheRunningServerFirst) {
    ASSERT_EQ(fake_.RegisterRunning(), S_OK);
    link_->Connect();
    EXPECT_EQ(fake_.InstancesCreated(), 0);
    EXPECT_EQ(fake_.SinkCount(), 1);
    EXPECT_EQ(link_->Rig()->FreqB(), 14076000);
}

TEST_F(OmniRigComTest, AMissingServerClassFailsConnect) {
    // This class id is expected to have no registration, which COM reports as 0x80040154,
    // REGDB_E_CLASSNOTREG.
    TOmniRigX link(std::make_shared<OmniRigComProvider>("{5E1B3F3A-7C55-4D43-9E0D-2B4A86B1F001}"));
    try {
        link.Connect();
        FAIL() << "Connect succeeded without a server";
    } catch (const RigError& error) {
        EXPECT_THAT(error.what(), HasSubstr("Starting OmniRig failed: 0x80040154"));
    }
    // A failed Connect must not leave the link looking connected, so asking for the interface
    // raises too.
    EXPECT_THROW(link.DefaultInterface(), RigError);
}

TEST_F(OmniRigComTest, EachMemberReachesItsSlotOnTheFollowedRig) {
    // Each expected text starts with the number of the slot the call must reach, followed by the
    // value in decimal: 0x800000 shows up as 8388608. The setters use the comma operator to yield
    // 0, so reads and writes fit one table.
    const struct {
        const char* expectedCall;
        std::function<std::int32_t(IRigX&)> operation;
        std::int32_t expectedResult;
    } cases[] = {
        {"16 get FreqA", [](IRigX& rig) { return rig.FreqA(); }, 7074000},
        {"17 put FreqA 14074000", [](IRigX& rig) { return rig.SetFreqA(14074000), 0; }, 0},
        {"18 get FreqB", [](IRigX& rig) { return rig.FreqB(); }, 7076000},
        {"19 put FreqB -1", [](IRigX& rig) { return rig.SetFreqB(-1), 0; }, 0},
        {"24 get Vfo", [](IRigX& rig) { return rig.Vfo(); }, PM_VFOBA},
        {"25 put Vfo 4096", [](IRigX& rig) { return rig.SetVfo(PM_VFOB), 0; }, 0},
        {"26 get Split", [](IRigX& rig) { return rig.Split(); }, PM_SPLITON},
        {"27 put Split 65536", [](IRigX& rig) { return rig.SetSplit(PM_SPLITOFF), 0; }, 0},
        {"34 get Mode", [](IRigX& rig) { return rig.Mode(); }, 0x20},
        {"35 put Mode 8388608", [](IRigX& rig) { return rig.SetMode(0x800000), 0; }, 0},
    };
    for (const int rig : {1, 2}) {
        link_->FollowRig(rig);
        // 3 - 1 = 2 and 3 - 2 = 1.
        const int other = 3 - rig;
        for (const auto& c : cases) {
            SCOPED_TRACE("rig " + std::to_string(rig) + ": " + c.expectedCall);
            fake_.Reset(0);
            fake_.SetRigState(rig, 7074000, 7076000, PM_VFOBA, PM_SPLITON, 0x20);
            // The other rig holds different values throughout, so a read that went to the wrong
            // rig would also give a wrong result.
            fake_.SetRigState(other, 3573000, 3575000, PM_VFOAA, PM_SPLITOFF, 0x40);
            EXPECT_EQ(c.operation(*link_->Rig()), c.expectedResult);
            // ElementsAre allows no further calls: one fetch of the rig and one access to the
            // member. Calls on rig 2 carry a prefix in the record, those on rig 1 do not.
            if (rig == 1)
                EXPECT_THAT(Calls(fake_), ElementsAre("9 get Rig1", c.expectedCall));
            else
                EXPECT_THAT(Calls(fake_),
                            ElementsAre("10 get Rig2", std::string("rig 2: ") + c.expectedCall));
        }
    }

    fake_.Reset(0);
    link_->DefaultInterface()->SetDialogVisible(true);
    // The automation form of true is VARIANT_TRUE, -1.
    EXPECT_THAT(Calls(fake_), ElementsAre("12 put DialogVisible -1"));
}

TEST_F(OmniRigComTest, FailingResultsRaiseWithCodeAndText) {
    // The slot numbers are those of the call record, for example 16 for reading FreqA.
    const struct {
        int slot;
        std::function<void(TOmniRigX&)> operation;
        const char* expected;
    } cases[] = {
        {9, [](TOmniRigX& link) { link.Rig(); }, "Reading Rig1 failed: 0x80004005"},
        {16, [](TOmniRigX& link) { link.Rig()->FreqA(); }, "Reading FreqA failed: 0x80004005"},
        {25, [](TOmniRigX& link) { link.Rig()->SetVfo(PM_VFOA); }, "Setting Vfo failed: 0x80004005"},
        {40,
         [](TOmniRigX& link) {
             link.Rig()->SendCustomCommand(RigVariant::ByteArray("EX048;"), 9, RigVariant::ByteArray(";"));
         },
         "Sending a custom command failed: 0x80004005"},
        {12, [](TOmniRigX& link) { link.DefaultInterface()->SetDialogVisible(true); },
         "Setting DialogVisible failed: 0x80004005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        fake_.Reset(0);
        // E_FAIL is 0x80004005, the code at the end of each expected text.
        fake_.FailSlot(c.slot, E_FAIL);
        try {
            c.operation(*link_);
            ADD_FAILURE() << "no error raised";
        } catch (const RigError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.expected));
            // The system's text follows the code.
            EXPECT_GT(std::string(error.what()).size(), std::string(c.expected).size() + 1);
        }
    }
}

TEST_F(OmniRigComTest, CustomCommandRoundTripKeepsEveryByte) {
    for (const std::string& reply : {std::string("EX048050;"), std::string()}) {
        SCOPED_TRACE(reply);
        fake_.Reset(0);
        // Each pass uses its own link, whose handler fills this pass's list. The fixture's link_
        // stays unconnected, so one raised event gives one reply.
        TOmniRigX link(std::make_shared<OmniRigComProvider>());
        std::vector<std::pair<RigVariant, RigVariant>> replies;
        link.OnCustomReply = [&](TOmniRigX&, std::int32_t rig, const RigVariant& command,
                                 const RigVariant& answer) {
            EXPECT_EQ(rig, 1);
            replies.emplace_back(command, answer);
        };
        link.Connect();

        const std::string command = reply.empty() ? "" : "EX048;";
        link.Rig()->SendCustomCommand(RigVariant::ByteArray(command), 9, RigVariant::ByteArray(";"));
        // ZeroBasedBytes gives nullopt for any other type or lower bound, so this checks the
        // array's form as well as its bytes.
        EXPECT_EQ(ZeroBasedBytes(fake_.LastCommand()), command);
        EXPECT_EQ(fake_.LastReplyLength(), 9);
        EXPECT_EQ(ZeroBasedBytes(fake_.LastReplyEnd()), ";");

        // The event returns the same command variant the fake received, so by the comparison below
        // the command has been converted both out and back.
        EXPECT_EQ(
            Raise(DISPID_CustomReply, Args(Arg::Int(1), Arg::Copy(fake_.LastCommand()), Arg::Bytes(reply))),
            S_OK);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].first, RigVariant::ByteArray(command));
        EXPECT_EQ(replies[0].second, RigVariant::ByteArray(reply));
    }
}

TEST_F(OmniRigComTest, EventsArriveWithArgumentsInDeclarationOrder) {
    std::vector<std::string> seen;
    link_->OnVisibleChange = [&](TOmniRigX&) { seen.push_back("VisibleChange"); };
    link_->OnRigTypeChange = [&](TOmniRigX&, std::int32_t rig) {
        seen.push_back("RigTypeChange " + std::to_string(rig));
    };
    link_->OnStatusChange = [&](TOmniRigX&, std::int32_t rig) {
        seen.push_back("StatusChange " + std::to_string(rig));
    };
    link_->OnParamsChange = [&](TOmniRigX&, std::int32_t rig, std::int32_t params) {
        seen.push_back("ParamsChange " + std::to_string(rig) + " " + std::to_string(params));
    };
    link_->Connect();

    EXPECT_EQ(Raise(DISPID_VisibleChange, Args()), S_OK);
    EXPECT_EQ(Raise(DISPID_RigTypeChange, Args(Arg::Int(2))), S_OK);
    EXPECT_EQ(Raise(DISPID_StatusChange, Args(Arg::Int(1))), S_OK);
    EXPECT_EQ(Raise(DISPID_ParamsChange, Args(Arg::Int(1), Arg::Int(PM_VFOAB))), S_OK);
    // Named arguments in the order declared: positional reading would swap them.
    EXPECT_EQ(RaiseNamed(DISPID_ParamsChange, Args(Arg::Int(1), Arg::Int(PM_SPLITON)), {0, 1}), S_OK);
    EXPECT_EQ(Raise(99, Args(Arg::Int(1))), S_OK); // ids the link does not know are ignored

    // Six events were raised but five are seen, because id 99 succeeds without reaching a handler.
    // 256 is PM_VFOAB and 32768 is PM_SPLITON.
    EXPECT_THAT(seen, ElementsAre("VisibleChange", "RigTypeChange 2", "StatusChange 1", "ParamsChange 1 256",
                                  "ParamsChange 1 32768"));
}

TEST_F(OmniRigComTest, AThrowingHandlerFailsTheEventAndTheLinkGoesOn) {
    int statusChanges = 0;
    link_->OnStatusChange = [&](TOmniRigX& link, std::int32_t) {
        ++statusChanges;
        link.Rig()->FreqA(); // fails while the fake is told to
    };
    link_->Connect();
    // Set after Connect, so the failure can only hit the read inside the handler.
    fake_.FailSlot(16, E_FAIL);

    // A C++ exception must not cross the COM boundary; it has to come back as DISP_E_EXCEPTION
    // with its message in the description.
    EXPECT_EQ(Raise(DISPID_StatusChange, Args(Arg::Int(1))), DISP_E_EXCEPTION);
    EXPECT_THAT(com::Narrow(lastDescription_), HasSubstr("Reading FreqA failed: 0x80004005"));

    // S_OK as the slot's result lifts the failure again.
    fake_.FailSlot(16, S_OK);
    EXPECT_EQ(Raise(DISPID_StatusChange, Args(Arg::Int(1))), S_OK);
    // The handler counts before it reads, so the failed event is included.
    EXPECT_EQ(statusChanges, 2);
    EXPECT_EQ(link_->Rig()->FreqA(), 14074000);
}

TEST_F(OmniRigComTest, DetachUnsubscribesAndADetachedSinkDispatchesNothing) {
    bool dispatched = false;
    link_->OnStatusChange = [&](TOmniRigX&, std::int32_t) { dispatched = true; };
    link_->Connect();
    link_->Detach();
    EXPECT_EQ(fake_.SinkCount(), 0);

    // A server that keeps calling a sink after the link is gone.
    fake_.Reset(FakeOmniRigControl::KeepSinksOnUnadvise);
    link_->Connect();
    // The fake still holds its reference to the sink, so the sink outlives the link. The event
    // raised below must end there without touching the destroyed link.
    link_.reset();
    ASSERT_EQ(fake_.SinkCount(), 1);
    EXPECT_EQ(Raise(DISPID_StatusChange, Args(Arg::Int(1))), S_OK);
    EXPECT_FALSE(dispatched);
}

TEST_F(OmniRigComTest, ARefusedSubscriptionFailsConnect) {
    fake_.Reset(FakeOmniRigControl::RefuseSubscriptions);
    try {
        link_->Connect();
        FAIL() << "Connect succeeded without events";
    } catch (const RigError& error) {
        // 0x80040201 is CONNECT_E_ADVISELIMIT, the connection point's refusal of a further sink.
        EXPECT_THAT(error.what(), HasSubstr("Subscribing to OmniRig's events failed: 0x80040201"));
    }
}

// A refused subscription fails Connect, but a server that offers no event connection point at all
// is accepted: there is no sink, and calls still work.
TEST_F(OmniRigComTest, AServerWithoutEventsStillServes) {
    fake_.Reset(FakeOmniRigControl::NoEventConnectionPoint);
    link_->Connect();
    EXPECT_EQ(fake_.SinkCount(), 0);
    EXPECT_EQ(link_->Rig()->Split(), PM_SPLITOFF);
}

} // namespace
} // namespace tarvex
