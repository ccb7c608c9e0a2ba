#include "rig/rigctld/RigctldReply.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct ReplyCase {
    const char* name;
    std::vector<std::string> chunks; // as they arrive from the socket
    int code;
    Fields fields;
};

void PrintTo(const ReplyCase& replyCase, std::ostream* out) {
    *out << replyCase.name;
}

class RigctldReplyReaderTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(RigctldReplyReaderTest, CutsTheStreamIntoOneReply) {
    RigctldReplyReader reader;
    std::vector<RigctldReply> replies;
    for (const std::string& chunk : GetParam().chunks)
        for (RigctldReply& reply : reader.Feed(chunk))
            replies.push_back(std::move(reply));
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
        ReplyCase{
            "RawReplyWithColon", {"send_cmd_rx: EX048; ;\nReply: A:B;\nRPRT 0\n"}, 0, {{"Reply", "A:B;"}}},
        // rigctld prints an empty raw reply without its line break.
        ReplyCase{"EmptyRawReply", {"send_cmd_rx: EX048075; ;\nReply: RPRT -5\n"}, -5, {{"Reply", ""}}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(RigctldReplyReader, KeepsRepliesApartAndTakesBareLinesWhenAnnounced) {
    RigctldReplyReader reader;
    reader.ExpectSingleLine();
    const auto replies = reader.Feed("ChkVFO: 1\nget_vfo:\nVFO: VFOB\nRPRT 0\nset_vfo: VFOA\nRPRT -1\n");
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0].Value("ChkVFO"), "1");
    EXPECT_EQ(replies[1].Value("VFO"), "VFOB");
    EXPECT_FALSE(replies[2].Ok());
    EXPECT_EQ(replies[2].Value("VFO"), std::nullopt);

    reader.Feed("get_freq:\nFreq");
    reader.Reset();
    EXPECT_EQ(reader.Feed("get_freq:\nFrequency: 7000000\nRPRT 0\n").at(0).Value("Frequency"), "7000000");
}

} // namespace
} // namespace tarvex
