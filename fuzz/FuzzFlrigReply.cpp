// flrig's answer to a poll round, from the bytes on the socket to the state the panel would show: HTTP
// framing, the XML-RPC reader, the multicall's results and what the round reads from them. Whatever the
// bytes, the framing must not depend on how they arrive and must keep to its limit, the reader must refuse
// with XmlRpcError and nothing else, and a round must either change nothing or give frequencies that are
// not negative.
#include "rig/flrig/FlrigPoll.h"
#include "rig/flrig/HttpReply.h"
#include "rig/flrig/XmlRpc.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

namespace {

using tarvex::FlrigRound;
using tarvex::FlrigState;
using tarvex::HttpReply;
using tarvex::RigVfo;
using tarvex::XmlRpcError;
using tarvex::XmlRpcValue;

constexpr std::size_t Limit = 4096;

void ReadRound(const XmlRpcValue& answer, const FlrigRound& round) {
    const FlrigState before{14074000, 14075000, RigVfo::A, false, 2};
    FlrigState state = before;
    std::vector<std::string> modes{"LSB", "USB"};
    try {
        round.Read(tarvex::MulticallResults(answer, round.Methods()), state, modes);
    } catch (const XmlRpcError&) {
        if (!(state == before))
            std::abort(); // a refused round changed what is shown
        return;
    }
    if (state.freqA < 0 || state.freqB < 0 || state.mode < 0 || state.mode > static_cast<int>(modes.size()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const FlrigRound round{input.ConsumeBool(), input.ConsumeBool(),
                           input.ConsumeBool() ? RigVfo::A : RigVfo::B};
    std::vector<std::size_t> chunkSizes;
    for (int i = input.ConsumeIntegralInRange(0, 16); i > 0; --i)
        chunkSizes.push_back(input.ConsumeIntegralInRange<std::size_t>(1, 64));
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    HttpReply whole(Limit);
    whole.Feed(bytes);
    HttpReply pieces(Limit);
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        const std::size_t length = chunkSizes.empty() ? 1 : chunkSizes[i % chunkSizes.size()];
        pieces.Feed(std::string_view(bytes).substr(at, length));
        at += length;
    }
    if (whole.Current() != pieces.Current() || whole.Body() != pieces.Body() ||
        whole.Problem() != pieces.Problem() || whole.Body().size() > Limit)
        std::abort();

    // The body as the framing gives it, or all the bytes: the reader sees both kinds of input.
    const std::string body = whole.Current() == HttpReply::State::Complete ? whole.Body() : bytes;
    try {
        const tarvex::XmlRpcResponse response = tarvex::ParseXmlRpcResponse(body);
        if (!response.fault)
            ReadRound(response.value, round);
    } catch (const XmlRpcError&) {
    }
    return 0;
}
