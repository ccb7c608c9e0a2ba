// rigctld's byte stream for several requests written at once, cut into replies. Whatever the bytes, the
// replies and the point where the stream breaks must not depend on how the stream was split into reads;
// there are never more replies than requests, no field holds a line break, and a reset reader reads like a
// new one.
#include "rig/rigctld/RigctldReply.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

namespace {

using tarvex::ReplyFraming;
using tarvex::RigctldReply;
using tarvex::RigctldReplyReader;

const char* const Names[] = {"get_freq",    "get_vfo", "get_split_vfo", "get_mode", "get_vfo_info",
                             "send_cmd_rx", ""};

struct Outcome {
    std::vector<RigctldReply> replies;
    bool broken = false;
};

bool Same(const Outcome& a, const Outcome& b) {
    if (a.broken != b.broken || a.replies.size() != b.replies.size())
        return false;
    for (std::size_t i = 0; i < a.replies.size(); ++i)
        if (a.replies[i].code != b.replies[i].code || a.replies[i].fields != b.replies[i].fields)
            return false;
    return true;
}

bool HasLineBreak(const std::vector<RigctldReply>& replies) {
    for (const RigctldReply& reply : replies)
        for (const auto& [key, value] : reply.fields)
            if (key.find('\n') != std::string::npos || value.find('\n') != std::string::npos)
                return true;
    return false;
}

Outcome Read(RigctldReplyReader& reader, const std::vector<ReplyFraming>& framings, const std::string& stream,
             const std::vector<std::size_t>& chunkSizes) {
    for (const ReplyFraming& framing : framings)
        reader.Expect(framing);
    Outcome outcome;
    std::size_t at = 0;
    for (std::size_t i = 0; at < stream.size() && !outcome.broken; ++i) {
        const std::size_t length = chunkSizes.empty() ? stream.size() : chunkSizes[i % chunkSizes.size()];
        auto result = reader.Feed(std::string_view(stream).substr(at, length));
        for (RigctldReply& reply : result.replies)
            outcome.replies.push_back(std::move(reply));
        outcome.broken = result.error.has_value();
        at += length;
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<ReplyFraming> framings;
    for (int i = input.ConsumeIntegralInRange(0, 6); i > 0; --i)
        framings.push_back({Names[input.ConsumeIntegralInRange<std::size_t>(0, std::size(Names) - 1)],
                            input.ConsumeIntegralInRange(0, 7) == 0});
    std::vector<std::size_t> chunkSizes;
    for (int i = input.ConsumeIntegralInRange(0, 16); i > 0; --i)
        chunkSizes.push_back(input.ConsumeIntegralInRange<std::size_t>(1, 64));
    const std::string stream = input.ConsumeRemainingBytesAsString();

    RigctldReplyReader whole;
    const Outcome expected = Read(whole, framings, stream, {});
    RigctldReplyReader pieces;
    const Outcome split = Read(pieces, framings, stream, chunkSizes);
    RigctldReplyReader bytes;
    const Outcome byByte = Read(bytes, framings, stream, {1});

    // A reset reader, used before with other bytes.
    pieces.Reset();
    pieces.Expect({"get_freq"});
    pieces.Feed("get_freq:\nFrequency: 1");
    pieces.Reset();
    const Outcome afterReset = Read(pieces, framings, stream, {});

    if (!Same(expected, split) || !Same(expected, byByte) || !Same(expected, afterReset) ||
        HasLineBreak(expected.replies) || expected.replies.size() > framings.size())
        std::abort();
    return 0;
}
