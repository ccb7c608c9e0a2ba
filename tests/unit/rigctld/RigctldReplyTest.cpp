#include "rig/rigctld/RigctldReply.h"

#include "rig/rigctld/RigctldCommands.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;
using namespace std::string_literals;

// How the panel's raw power query is framed.
const ReplyFraming Raw = RigctldCommands::FramingOf("+W EX048; ;");

struct ReplyCase {
    const char* name;
    std::vector<std::string> chunks; // as they arrive from the socket
    int code;
    Fields fields;
    ReplyFraming framing = {};
};

void PrintTo(const ReplyCase& replyCase, std::ostream* out) {
    *out << replyCase.name;
}

class RigctldReplyReaderTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(RigctldReplyReaderTest, CutsTheStreamIntoOneReply) {
    RigctldReplyReader reader;
    reader.Expect(GetParam().framing);
    std::vector<RigctldReply> replies;
    for (const std::string& chunk : GetParam().chunks) {
        auto result = reader.Feed(chunk);
        ASSERT_FALSE(result.error) << *result.error;
        for (RigctldReply& reply : result.replies)
            replies.push_back(std::move(reply));
    }
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].code, GetParam().code);
    EXPECT_EQ(replies[0].fields, GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, RigctldReplyReaderTest,
    ::testing::Values(
        ReplyCase{"Frequency", {"get_freq:\nFrequency: 14074000\nRPRT 0\n"}, 0, {{"Frequency", "14074000"}}},
        ReplyCase{"SplitInPieces",
                  {"get_split_vfo:\nSpl", "it: 1\nTX VFO: VFOB\r\nRP", "RT 0\n"},
                  0,
                  {{"Split", "1"}, {"TX VFO", "VFOB"}}},
        ReplyCase{"WriteWithoutFields", {"set_freq: 14074000\nRPRT 0\n"}, 0, {}},
        ReplyCase{"Timeout", {"get_freq:\nRPRT -5\n"}, -5, {}},
        ReplyCase{"RawReplyWithColon",
                  {"send_cmd_rx: EX048; ;\nReply: A:B;\nRPRT 0\n"},
                  0,
                  {{"Reply", "A:B;"}},
                  Raw},
        // rigctld 4.5 prints an empty raw reply without its line break.
        ReplyCase{"EmptyRawReply", {"send_cmd_rx: EX048075; ;\nReply: RPRT -5\n"}, -5, {{"Reply", ""}}, Raw},
        // 4.6 and later end the raw reply with a NUL byte instead, which may arrive on its own.
        ReplyCase{"RawReplyEndedByNul",
                  {"send_cmd_rx: EX048; ;\nReply: EX048050;"s, "\0RPRT 0\n"s},
                  0,
                  {{"Reply", "EX048050;"}},
                  Raw},
        ReplyCase{"EmptyRawReplyEndedByNul",
                  {"send_cmd_rx: EX048005; 0\nReply: \0"s, "RPRT 0\n"s},
                  0,
                  {{"Reply", ""}},
                  Raw},
        // A binary reply is written out as \0xNN text and ends with its length and a line break.
        ReplyCase{"BinaryRawReply",
                  {"send_cmd_rx: \\0xFE\\0xFD 9\nReply: \\0xFE\\0xFD 2\nRPRT 0\n"},
                  0,
                  {{"Reply", "\\0xFE\\0xFD 2"}},
                  Raw},
        // The power control's: the level is a bare line, and a conversion's name holds capitals.
        ReplyCase{"PowerLevel",
                  {"get_level: RFPOWER\n0.501961\nRPRT 0\n"},
                  0,
                  {{"0.501961", ""}},
                  RigctldCommands::FramingOf("+\\get_level RFPOWER")},
        ReplyCase{"MilliwattsToPowerLevel",
                  {"mW2power: 50000 14074000 USB\nPower [0.0..1.0]: 0.500000\nRPRT 0\n"},
                  0,
                  {{"Power [0.0..1.0]", "0.500000"}},
                  RigctldCommands::FramingOf("+\\mW2power 50000 14074000 USB")}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(RigctldReplyReader, KeepsPipelinedRepliesApartAndTakesBareLinesWhenAnnounced) {
    RigctldReplyReader reader;
    reader.Expect({{}, true});
    reader.Expect({"get_vfo"});
    reader.Expect({"set_vfo"});
    const auto result = reader.Feed("ChkVFO: 1\nget_vfo:\nVFO: VFOB\nRPRT 0\nset_vfo: VFOA\nRPRT -1\n");
    ASSERT_FALSE(result.error);
    const auto& replies = result.replies;
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0].Value("ChkVFO"), "1");
    EXPECT_EQ(replies[1].Value("VFO"), "VFOB");
    EXPECT_FALSE(replies[2].Ok());
    EXPECT_EQ(replies[2].Value("VFO"), std::nullopt);
    EXPECT_EQ(reader.Outstanding(), 0u);

    reader.Expect({"get_freq"});
    reader.Feed("get_freq:\nFreq");
    reader.Reset();
    reader.Expect({"get_freq"});
    EXPECT_EQ(reader.Feed("get_freq:\nFrequency: 7000000\nRPRT 0\n").replies.at(0).Value("Frequency"),
              "7000000");
}

// Whatever breaks the framing, nothing read after it is handed to a request: a reply is never paired with
// the wrong one.
struct BrokenCase {
    const char* name;
    std::vector<ReplyFraming> expected; // in the order written
    std::string stream;
    std::size_t repliesBefore; // complete replies before the break
};

void PrintTo(const BrokenCase& brokenCase, std::ostream* out) {
    *out << brokenCase.name;
}

class RigctldBrokenStreamTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(RigctldBrokenStreamTest, IsAProtocolErrorAfterTheRepliesBeforeIt) {
    RigctldReplyReader reader;
    for (const ReplyFraming& framing : GetParam().expected)
        reader.Expect(framing);
    const auto result = reader.Feed(GetParam().stream);
    EXPECT_TRUE(result.error);
    EXPECT_EQ(result.replies.size(), GetParam().repliesBefore);
    // Once broken, it stays broken.
    EXPECT_TRUE(reader.Feed("get_freq:\nFrequency: 1\nRPRT 0\n").error);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, RigctldBrokenStreamTest,
    ::testing::Values(
        // The radio back end's I/O error: no RPRT, and the next reply follows at once.
        BrokenCase{"MissingRprt", {{"get_freq"}, {"get_vfo"}}, "get_freq:\nget_vfo:\nVFO: VFOA\nRPRT 0\n", 0},
        BrokenCase{"OtherCommandsEcho",
                   {{"get_freq"}, {"get_mode"}},
                   "get_freq:\nFrequency: 1\nRPRT 0\nget_vfo:\n",
                   1},
        BrokenCase{"NothingAsked", {{"get_freq"}}, "get_freq:\nFrequency: 1\nRPRT 0\nRPRT 0\n", 1},
        BrokenCase{"NoEcho", {{"get_freq"}}, "Frequency: 1\nRPRT 0\n", 0},
        BrokenCase{"PartialLineNobodyAskedFor", {}, "get_fr", 0},
        // A NUL byte ends a raw reply's Reply line and nothing else.
        BrokenCase{"NulInAnotherReply", {{"get_freq"}}, "get_freq:\nFrequency: 1\0\nRPRT 0\n"s, 0},
        BrokenCase{"NulInARawEcho", {Raw}, "send_cmd_rx: EX048; ;\0\nReply: EX048050;\nRPRT 0\n"s, 0},
        BrokenCase{"NulAfterARawReply", {Raw}, "send_cmd_rx: EX048; ;\nReply: EX048050;\nRPRT 0\0\n"s, 0},
        BrokenCase{"TwoNulsInARawReply",
                   {Raw},
                   "send_cmd_rx: EX048; ;\nReply: EX0\0"
                   "048050;\0RPRT 0\n"s,
                   0}),
    [](const auto& instance) { return std::string(instance.param.name); });

} // namespace
} // namespace tarvex
