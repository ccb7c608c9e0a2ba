#include "rig/flrig/XmlRpc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace tarvex {
namespace {

using ::testing::HasSubstr;

std::string Answer(const std::string& value) {
    return "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>\r\n\t<value>" + value +
           "</value>\r\n</param></params></methodResponse>\r\n";
}

struct ValueCase {
    const char* name;
    std::string body;
    XmlRpcValue value;
};

void PrintTo(const ValueCase& valueCase, std::ostream* out) {
    *out << valueCase.name;
}

class XmlRpcAnswerTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(XmlRpcAnswerTest, ReadsTheValue) {
    const XmlRpcResponse response = ParseXmlRpcResponse(GetParam().body);
    EXPECT_FALSE(response.fault);
    EXPECT_EQ(response.value, GetParam().value);
}

// What flrig 1.4.7 answers, as captured, and the other types XML-RPC has.
INSTANTIATE_TEST_SUITE_P(
    Values, XmlRpcAnswerTest,
    ::testing::Values(
        ValueCase{"UntypedFrequency", Answer("14074000"), "14074000"},
        ValueCase{"UntypedVfo", Answer("B"), "B"}, ValueCase{"EmptySetAnswer", Answer(""), ""},
        ValueCase{"I4", Answer("<i4>1</i4>"), 1}, ValueCase{"IntWithPlus", Answer("<int>+42</int>"), 42},
        ValueCase{"I8", Answer("<i8>-9000000000</i8>"), std::int64_t{-9000000000}},
        ValueCase{"Boolean", Answer("<boolean>1</boolean>"), true},
        ValueCase{"Double", Answer("<double>14074000.5</double>"), 14074000.5},
        ValueCase{"EscapedString", Answer("<string>FA&lt;0&amp;1&#59;</string>"), "FA<0&1;"},
        ValueCase{"CatReplyWithNewlines", Answer("R:FT-991A\r\nT:R\r\n"), "R:FT-991A\nT:R\n"},
        ValueCase{"Array", Answer("<array><data><value>LSB</value><value>USB</value></data></array>"),
                  XmlRpcValue::Array{"LSB", "USB"}},
        ValueCase{"MulticallAnswer",
                  Answer("<array><data><value><array><data><value>14075000</value></data></array></value>"
                         "<value><struct><member><name>faultCode</name><value><i4>-1</i4></value></member>"
                         "<member><name>faultString</name><value>x</value></member></struct></value>"
                         "</data></array>"),
                  XmlRpcValue::Array{XmlRpcValue::Array{"14075000"},
                                     XmlRpcValue::Struct{{"faultCode", "faultString"}, {-1, "x"}}}},
        ValueCase{"CommentsAndBlanks", Answer(" <!-- x --> <i4> 7 </i4> ") + "<!-- y -->", 7}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(XmlRpcAnswer, ReadsAFault) {
    const XmlRpcResponse response = ParseXmlRpcResponse(
        "<?xml version=\"1.0\"?><methodResponse><fault><value><struct><member><name>faultCode</name><value>"
        "<i4>-1</i4></value></member><member><name>faultString</name><value>rig.nosuch: unknown method name"
        "</value></member></struct></value></fault></methodResponse>");
    EXPECT_TRUE(response.fault);
    EXPECT_EQ(response.faultCode, -1);
    EXPECT_EQ(response.faultString, "rig.nosuch: unknown method name");
}

struct MalformedCase {
    const char* name;
    std::string body;
    const char* reason;
};

void PrintTo(const MalformedCase& malformed, std::ostream* out) {
    *out << malformed.name;
}

class XmlRpcMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(XmlRpcMalformedTest, IsRefusedWithItsReason) {
    try {
        const XmlRpcResponse response = ParseXmlRpcResponse(GetParam().body);
        FAIL() << "read as " << response.value.Describe();
    } catch (const XmlRpcError& error) {
        EXPECT_THAT(error.what(), HasSubstr(GetParam().reason));
    }
}

std::string Nested(int depth) {
    std::string value = "1";
    for (int i = 0; i < depth; ++i)
        value = "<array><data><value>" + value + "</value></data></array>";
    return Answer(value);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, XmlRpcMalformedTest,
    ::testing::Values(
        MalformedCase{"Empty", "", "malformed"}, MalformedCase{"NotXml", "14074000", "malformed"},
        MalformedCase{"HtmlPage", "<html><body>Not found</body></html>", "<methodResponse> expected"},
        MalformedCase{"CutShort", Answer("14074000").substr(0, 60), "malformed"},
        MalformedCase{"TwoParams",
                      "<methodResponse><params><param><value>1</value></param><param><value>2</value></param>"
                      "</params></methodResponse>",
                      "where an element should end"},
        MalformedCase{"TextBetweenElements", "<methodResponse>x<params/></methodResponse>", "text \"x\""},
        MalformedCase{"UnknownType", Answer("<base64>AAAA</base64>"), "type <base64>"},
        MalformedCase{"I4OutOfRange", Answer("<i4>4294967296</i4>"), "not a 32-bit integer"},
        MalformedCase{"I4NotANumber", Answer("<i4>14.074</i4>"), "not a 32-bit integer"},
        MalformedCase{"BooleanTwo", Answer("<boolean>2</boolean>"), "neither 0 nor 1"},
        MalformedCase{"DoubleInfinite", Answer("<double>1e400</double>"), "not a number"},
        MalformedCase{"TwoTypes", Answer("<i4>1</i4><i4>2</i4>"), "more than one element"},
        MalformedCase{"TextAndType", Answer("x<i4>1</i4>"), "both text and an element"},
        MalformedCase{"ElementInString", Answer("<string>a<b/></string>"), "an element inside a text"},
        MalformedCase{"Doctype",
                      "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaa\">]>" + Answer("&a;"),
                      "document type declaration"},
        MalformedCase{"UndeclaredEntity", Answer("&bogus;"), "malformed"},
        MalformedCase{"TooDeep", Nested(9), "nested too deep"},
        MalformedCase{"SecondRoot", Answer("1") + "<methodResponse/>", "malformed"},
        MalformedCase{"FaultWithoutCode",
                      "<methodResponse><fault><value><struct></struct></value></fault></methodResponse>",
                      "without faultCode"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(XmlRpcAnswer, NestsAsDeepAsAMulticallOfStructs) {
    EXPECT_NO_THROW(ParseXmlRpcResponse(Nested(7)));
}

TEST(XmlRpcCall, WritesWhatFlrigReads) {
    EXPECT_EQ(XmlRpcCall("rig.set_vfoB", {14075000.0}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><methodCall><methodName>rig.set_vfoB</methodName>"
              "<params><param><value><double>14075000</double></value></param></params></methodCall>\n");
    EXPECT_THAT(XmlRpcCall("rig.cat_string", {"EX048<&>;"}),
                HasSubstr("<value><string>EX048&lt;&amp;&gt;;</string></value>"));
    EXPECT_THAT(XmlRpcCall("rig.set_split", {1}), HasSubstr("<value><i4>1</i4></value>"));
    EXPECT_THAT(XmlRpcCall("rig.get_vfo"), HasSubstr("<params></params>"));
    EXPECT_THAT(
        XmlRpcCall("system.multicall", {XmlRpcValue(XmlRpcValue::Array{MulticallEntry("rig.get_AB")})}),
        HasSubstr("<params><param><value><array><data><value><struct><member><name>methodName</"
                  "name><value><string>rig.get_AB</string></value>"
                  "</member><member><name>params</name><value><array><data></data></array></value>"
                  "</member></struct>"));
}

TEST(XmlRpcCall, RefusesTextThatXmlCannotCarry) {
    EXPECT_THROW(XmlRpcCall("rig.cat_string", {std::string("EX\x01;")}), XmlRpcError);
    EXPECT_THROW(XmlRpcCall("rig.cat_string", {std::string("EX\xff;")}), XmlRpcError);
}

TEST(MulticallResults, UnwrapsEachAnswerAndKeepsAFailedCallsFaultToNameIt) {
    const XmlRpcValue answer = XmlRpcValue::Array{XmlRpcValue::Array{"A"}, XmlRpcValue::Array{"14074000"}};
    EXPECT_EQ(MulticallResults(answer, {"rig.get_AB", "rig.get_vfo"}),
              (std::vector<XmlRpcValue>{"A", "14074000"}));
    EXPECT_THROW(MulticallResults(answer, {"rig.get_AB"}), XmlRpcError);
    EXPECT_THROW(MulticallResults("A", {"rig.get_AB"}), XmlRpcError);
    EXPECT_THROW(MulticallResults(XmlRpcValue::Array{XmlRpcValue::Array{}}, {"rig.get_AB"}), XmlRpcError);

    const XmlRpcValue fault = XmlRpcValue::Struct{{"faultCode", "faultString"}, {1, "no rig"}};
    const std::vector<XmlRpcValue> results =
        MulticallResults(XmlRpcValue::Array{XmlRpcValue::Array{"A"}, fault}, {"rig.get_AB", "rig.get_split"});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(MulticallFault("rig.get_AB", results[0]), std::nullopt);
    EXPECT_EQ(MulticallFault("rig.get_split", results[1]), "rig.get_split failed: no rig");
}

} // namespace
} // namespace tarvex
