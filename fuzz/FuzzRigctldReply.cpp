// rigctld's byte stream cut into replies. Whatever the bytes, the replies must not depend on how the stream
// was split into reads, no field may hold a line break, and a reset reader must read like a new one.
#include "rig/rigctld/RigctldReply.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

namespace {

using tarvex::RigctldReply;
using tarvex::RigctldReplyReader;

bool SameReplies(const std::vector<RigctldReply>& a, const std::vector<RigctldReply>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].code != b[i].code || a[i].fields != b[i].fields)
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

std::vector<RigctldReply> ReadAtOnce(RigctldReplyReader& reader, bool singleLine, const std::string& stream) {
    if (singleLine)
        reader.ExpectSingleLine();
    return reader.Feed(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool singleLine = input.ConsumeBool();
    std::vector<std::size_t> chunkSizes;
    for (int i = input.ConsumeIntegralInRange(0, 16); i > 0; --i)
        chunkSizes.push_back(input.ConsumeIntegralInRange<std::size_t>(1, 64));
    const std::string stream = input.ConsumeRemainingBytesAsString();

    RigctldReplyReader whole;
    const std::vector<RigctldReply> expected = ReadAtOnce(whole, singleLine, stream);

    RigctldReplyReader pieces;
    if (singleLine)
        pieces.ExpectSingleLine();
    std::vector<RigctldReply> got;
    std::size_t at = 0;
    for (std::size_t i = 0; at < stream.size(); ++i) {
        const std::size_t length = chunkSizes.empty() ? 1 : chunkSizes[i % chunkSizes.size()];
        for (RigctldReply& reply : pieces.Feed(std::string_view(stream).substr(at, length)))
            got.push_back(std::move(reply));
        at += length;
    }

    // A reset reader, used before with other bytes.
    pieces.Feed("+f\nFrequency: 1");
    pieces.Reset();
    const std::vector<RigctldReply> afterReset = ReadAtOnce(pieces, singleLine, stream);

    if (!SameReplies(expected, got) || !SameReplies(expected, afterReset) || HasLineBreak(expected))
        std::abort();
    return 0;
}
