#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvex {

// One answer of rigctld to a command sent with the '+' (extended response) prefix:
//   get_freq:            <- echo of the command
//   Frequency: 14074000  <- "Key: value" lines
//   RPRT 0               <- result code; 0 is success, -5 a timeout at the radio
struct RigctldReply {
    int code = 0;
    std::vector<std::pair<std::string, std::string>> fields;

    bool Ok() const { return code == 0; }
    // The value of the first field named key.
    std::optional<std::string> Value(std::string_view key) const;
};

// Cuts rigctld's byte stream into replies. Most commands end with an RPRT line; \chk_vfo answers one bare
// line ("ChkVFO: 1") that the caller announces with ExpectSingleLine().
class RigctldReplyReader {
public:
    // Feeds received bytes; returns the replies they complete, in order.
    std::vector<RigctldReply> Feed(std::string_view bytes);
    // The next reply is one line without an RPRT line.
    void ExpectSingleLine() { singleLine_ = true; }
    void Reset();

private:
    std::optional<RigctldReply> TakeLine(std::string line);

    std::string buffer_;
    RigctldReply current_;
    bool echoSeen_ = false;
    bool singleLine_ = false;
};

} // namespace tarvex
