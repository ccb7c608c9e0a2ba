/*
 * Calls a ComEventSink directly, as a COM server would, and checks its answers to interface
 * queries, malformed events and handlers that throw. The fixture connects link_ to a test server
 * and wraps the server's latest sink in a ComEventSink of its own, so that an event accepted by
 * Invoke reaches the handlers set on link_.
 */
#include "rig/com/ComEventSink.h"

#include "rig/OmniRig_TLB.h"
#include "rig/ParamCodes.h"
#include "rig/RigError.h"
#include "rig/com/ComApartment.h"
#include "rig/com/ComError.h"
#include "tests/support/TestRigServer.h"

#include <gtest/gtest.h>
#include <ocidl.h>

namespace tarvex::com {
namespace {

// The sink's own COM manners, called directly; events through a server are in OmniRigComTest.
class ComEventSinkTest : public ::testing::Test {
protected:
    ComEventSinkTest() {
        link_.Connect();
        sink_.Attach(ComEventSink::Create(server_->LatestSink()));
    }

    HRESULT Invoke(DISPID dispId, DISPPARAMS& params, REFIID iid = IID_NULL) {
        return sink_->Invoke(dispId, iid, 0, DISPATCH_METHOD, &params, nullptr, &exception_, &argumentError_);
    }

    // link_ is built from server_, so server_ has to be declared first. Members are destroyed in
    // reverse order, which releases sink_ before the link and the server.
    std::shared_ptr<test::TestRigServer> server_ = std::make_shared<test::TestRigServer>();
    TOmniRigX link_{server_};
    ComPtr<IDispatch> sink_;
    EXCEPINFO exception_{};
    // Starts at a value other than 0, so a reported argument index of 0 is seen to come from the
    // call.
    UINT argumentError_ = 99;
};

TEST_F(ComEventSinkTest, AnswersForDispatchAndTheEventInterfaceOnly) {
    const struct {
        const char* name;
        IID iid;
        HRESULT expected;
    } cases[] = {
        {"IUnknown", IID_IUnknown, S_OK},
        {"IDispatch", IID_IDispatch, S_OK},
        {"events", ParseGuid(DIID_IOmniRigXEvents), S_OK},
        {"engine", ParseGuid(IID_IOmniRigX), E_NOINTERFACE},
        {"IConnectionPoint", IID_IConnectionPoint, E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IUnknown> answer;
        EXPECT_EQ(sink_->QueryInterface(c.iid, OutPointer(answer)), c.expected);
        EXPECT_EQ(answer != nullptr, c.expected == S_OK);
    }
}

TEST_F(ComEventSinkTest, OffersNoTypeInformationAndNoNames) {
    UINT count = 7;
    EXPECT_EQ(sink_->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    // A pointer that is not null shows that the sink clears the output even when it fails.
    ITypeInfo* typeInfo = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_TRUE(FAILED(sink_->GetTypeInfo(0, 0, &typeInfo)));
    EXPECT_EQ(typeInfo, nullptr);
    wchar_t name[] = L"StatusChange";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    EXPECT_EQ(sink_->GetIDsOfNames(IID_NULL, names, 1, 0, &id), E_NOTIMPL);
}

TEST_F(ComEventSinkTest, RefusesMalformedCalls) {
    int calls = 0;
    link_.OnStatusChange = [&](TOmniRigX&, std::int32_t) { ++calls; };

    VARIANT args[1];
    VariantInit(&args[0]);
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = SysAllocString(L"not a number");
    DISPPARAMS textArgument{args, nullptr, 1, 0};
    EXPECT_EQ(Invoke(DISPID_StatusChange, textArgument), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argumentError_, 0u);
    // The caller owns the argument's string, also after a refused call.
    VariantClear(&args[0]);

    DISPPARAMS noArguments{nullptr, nullptr, 0, 0};
    EXPECT_EQ(Invoke(DISPID_StatusChange, noArguments, IID_IDispatch), DISP_E_UNKNOWNINTERFACE);
    // The count promises one argument but there is no array, so the sink must refuse before
    // reading it.
    DISPPARAMS missingArray{nullptr, nullptr, 1, 0};
    EXPECT_EQ(Invoke(DISPID_StatusChange, missingArray), E_INVALIDARG);
    EXPECT_EQ(calls, 0);
}

TEST_F(ComEventSinkTest, HandlerErrorsBecomeExceptionResults) {
    link_.OnStatusChange = [](TOmniRigX&, std::int32_t) { throw RigError("Reading FreqA failed"); };
    // An int is not derived from std::exception. It too must end as a result code, since no C++
    // exception may cross a COM call.
    link_.OnParamsChange = [](TOmniRigX&, std::int32_t, std::int32_t) { throw 42; };

    // Automation passes arguments in reverse, so args[0] is the last parameter and args[1] the
    // first. The status call takes one argument and therefore points straight at args[1].
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    V_VT(&args[0]) = VT_I4;
    V_I4(&args[0]) = PM_VFOAB;
    V_VT(&args[1]) = VT_I4;
    V_I4(&args[1]) = 1;

    DISPPARAMS status{&args[1], nullptr, 1, 0};
    EXPECT_EQ(Invoke(DISPID_StatusChange, status), DISP_E_EXCEPTION);
    EXPECT_EQ(exception_.scode, E_FAIL);
    EXPECT_STREQ(exception_.bstrDescription, L"Reading FreqA failed");
    // The caller frees these strings, and has to do so before the next call fills exception_
    // again.
    SysFreeString(exception_.bstrSource);
    SysFreeString(exception_.bstrDescription);

    DISPPARAMS params{args, nullptr, 2, 0};
    EXPECT_EQ(Invoke(DISPID_ParamsChange, params), DISP_E_EXCEPTION);
    EXPECT_STREQ(exception_.bstrDescription, L"Unknown error in an event handler");
    SysFreeString(exception_.bstrSource);
    SysFreeString(exception_.bstrDescription);
}

} // namespace
} // namespace tarvex::com
