/*
 * Checks the reader that gathers an HTTP answer from whatever pieces the connection delivers. Each
 * Feed() adds bytes and returns Incomplete, Complete or Failed; the body, the keep-alive answer or
 * the problem text is then asked for separately. The end of a body is known from the announced
 * length, so the tests cut answers at different places and vary the headers that decide it.
 */
#include "rig/flrig/HttpReply.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using ::testing::HasSubstr;
using State = HttpReply::State;

constexpr std::size_t Limit = 100;

// flrig's answer head, as captured.
const std::string FlrigHead = "HTTP/1.1 200 OK\r\nServer: XMLRPC++ 0.8\r\nContent-Type: text/xml\r\n";

TEST(HttpReply, TakesTheBodyHoweverTheBytesArrive) {
    // The length 11 is eight characters of <value/> plus three of line ends. The header is spelled
    // with a small l here and a capital one in other tests, so names must match in either case.
    const std::string answer = FlrigHead + "Content-length: 11\r\n\r\n<value/>\r\n\n";
    // Tries each way of cutting the answer into three pieces, empty ones included, so cuts fall
    // inside the status line, between \r and \n, and within the body. With cut equal to second,
    // the middle piece is empty and must change nothing.
    for (std::size_t cut = 0; cut <= answer.size(); ++cut) {
        for (std::size_t second = cut; second <= answer.size(); ++second) {
            HttpReply reply(Limit);
            reply.Feed(answer.substr(0, cut));
            reply.Feed(answer.substr(cut, second - cut));
            // When second is the full size, the reply is already complete and gets an empty piece,
            // which must not count as extra bytes.
            ASSERT_EQ(reply.Feed(answer.substr(second)), State::Complete) << cut << " " << second;
            EXPECT_EQ(reply.Body(), "<value/>\r\n\n");
            EXPECT_TRUE(reply.KeepsAlive());
        }
    }
}

TEST(HttpReply, WaitsForTheWholeBody) {
    HttpReply reply(Limit);
    EXPECT_EQ(reply.Feed(FlrigHead + "Content-Length: 5\r\n\r\nabc"), State::Incomplete);
    EXPECT_EQ(reply.Feed("de"), State::Complete);
    EXPECT_EQ(reply.Body(), "abcde");
}

TEST(HttpReply, KnowsAConnectionThatCloses) {
    HttpReply closing(Limit);
    // HTTP/1.1 keeps a connection open by default, so the Connection header alone closes this one;
    // the HTTP/1.0 answer below closes without any header.
    EXPECT_EQ(closing.Feed("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"),
              State::Complete);
    EXPECT_FALSE(closing.KeepsAlive());
    HttpReply old(Limit);
    EXPECT_EQ(old.Feed("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"), State::Complete);
    EXPECT_FALSE(old.KeepsAlive());
}

// Each chunk gets its own Feed() call, so a case can put the fault after the call that completed
// the reply, as MoreAfterTheEnd does.
struct RefusedCase {
    const char* name;
    std::vector<std::string> chunks;
    const char* problem;
};

void PrintTo(const RefusedCase& refused, std::ostream* out) {
    *out << refused.name;
}

class HttpReplyRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(HttpReplyRefusedTest, FailsWithItsReason) {
    HttpReply reply(Limit);
    State state = State::Incomplete;
    for (const std::string& chunk : GetParam().chunks)
        state = reply.Feed(chunk);
    EXPECT_EQ(state, State::Failed);
    EXPECT_THAT(reply.Problem(), HasSubstr(GetParam().problem));
    // A body already taken must be withdrawn on failure: in MoreAfterTheEnd, ab was complete
    // before c arrived.
    EXPECT_EQ(reply.Body(), "");
}

// ServerError has no length header yet is refused for its status, so the status is judged first.
// In EndlessHeaders the filler alone is MaxHeaderBytes long, so together with the head before it
// the bound is passed without a blank line ever arriving.
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpReplyRefusedTest,
    ::testing::Values(
        RefusedCase{
            "NotFound", {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"}, "HTTP 404 Not Found"},
        RefusedCase{"ServerError", {"HTTP/1.1 500 Internal\r\n\r\n"}, "HTTP 500 Internal"},
        RefusedCase{"Redirect", {"HTTP/1.1 301 Moved\r\nLocation: http://x/\r\n\r\n"}, "HTTP 301"},
        RefusedCase{"NotHttp", {"RPRT 0\r\n\r\n"}, "not an HTTP answer"},
        RefusedCase{"NoLength", {FlrigHead + "\r\n<value/>"}, "does not say its length"},
        RefusedCase{"LengthNotANumber", {FlrigHead + "Content-Length: 12a\r\n\r\n"}, "is not a number"},
        RefusedCase{"TwoLengths", {FlrigHead + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n"}, "length"},
        RefusedCase{
            "Huge", {FlrigHead + "Content-Length: 900000000000\r\n\r\n"}, "announces 900000000000 bytes"},
        RefusedCase{"LengthBeyondSizeT",
                    {FlrigHead + "Content-Length: 99999999999999999999999\r\n\r\n"},
                    "is not a number"},
        RefusedCase{
            "Chunked", {FlrigHead + "Transfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n"}, "\"chunked\""},
        RefusedCase{
            "EndlessHeaders", {FlrigHead, std::string(HttpReply::MaxHeaderBytes, 'x')}, "headers exceed"},
        RefusedCase{"MalformedHeader", {"HTTP/1.1 200 OK\r\nno colon\r\n\r\n"}, "malformed HTTP header"},
        RefusedCase{"MoreThanAnnounced", {FlrigHead + "Content-Length: 2\r\n\r\nabc"}, "goes on"},
        RefusedCase{"MoreAfterTheEnd", {FlrigHead + "Content-Length: 2\r\n\r\nab", "c"}, "goes on"}),
    [](const auto& instance) { return std::string(instance.param.name); });

} // namespace
} // namespace tarvex
