#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvex {

// One answer of rigctld to a command sent with the '+' (extended response) prefix:
//   get_freq:            <- echo of the command's name (and its arguments)
//   Frequency: 14074000  <- "Key: value" lines
//   RPRT 0               <- result code; 0 is success, -5 a timeout at the radio
struct RigctldReply {
    // rigctld's code for a radio that did not answer in time: the radio is gone, not refusing.
    static constexpr int TimeoutCode = -5;
    // rigctld's codes for a request that the radio or its back end cannot do at all.
    static constexpr int NotImplementedCode = -4;
    static constexpr int NotAvailableCode = -11;

    int code = 0;
    std::vector<std::pair<std::string, std::string>> fields;
    // What rigctld took over the request, in ms: from its writing, or from the reply before when that came
    // later, to this reply. Set by the link.
    double tookMs = 0;

    bool Ok() const { return code == 0; }
    bool TimedOut() const { return code == TimeoutCode; }
    bool CannotBeDone() const { return code == NotImplementedCode || code == NotAvailableCode; }
    // The value of the first field named key.
    std::optional<std::string> Value(std::string_view key) const;
};

// How the answer to one request is framed.
struct ReplyFraming {
    // The command name rigctld echoes first ("get_freq"); empty: any echo is taken.
    std::string echo;
    // One bare line and no echo or RPRT line (\chk_vfo's "ChkVFO: 1").
    bool singleLine = false;
    // A raw command's reply: rigctld 4.6 and later end its "Reply:" line with a NUL byte instead of a line
    // break ("Reply: EX048050;\0RPRT 0\n"); 4.5 ends it with a line break.
    bool rawReply = false;
};

// Cuts rigctld's byte stream into replies, for any number of requests written at once. Each request's
// framing is announced with Expect in the order the requests were written; replies come back in that order
// on one connection. A stream that does not fit the announced framings (an echo of another command, a
// reply nobody asked for, a reply running into the next one's echo) is a protocol error: from then on
// nothing read can be paired with a request, and the connection must be dropped.
class RigctldReplyReader {
public:
    struct Result {
        std::vector<RigctldReply> replies; // completed, in order
        std::optional<std::string> error;  // the stream broke after those replies
    };

    void Expect(ReplyFraming framing);
    Result Feed(std::string_view bytes);
    // Requests announced and not answered yet.
    std::size_t Outstanding() const { return expected_.size(); }
    void Reset();

private:
    // Splits off a raw reply's NUL-ended "Reply:" line, the one place rigctld sends a NUL; a NUL anywhere
    // else is a protocol error.
    std::optional<RigctldReply> TakeLineWithNul(std::string line, std::optional<std::string>& error);
    // A completed reply, nothing yet, or a protocol error.
    std::optional<RigctldReply> TakeLine(std::string line, std::optional<std::string>& error);

    std::string buffer_;
    std::deque<ReplyFraming> expected_;
    RigctldReply current_;
    bool echoSeen_ = false;
    bool broken_ = false;
};

} // namespace tarvex
