/*
 * Cuts rigctld's bytes into lines and the lines into replies, each paired with the oldest framing
 * still in expected_. Feed buffers incomplete lines and hands complete ones through
 * TakeLineWithNul to TakeLine, which gathers fields in current_ until the result line closes the
 * reply. Expect must therefore be called before the answer's bytes are fed. After an error broken_
 * makes each later Feed fail until Reset.
 */
#include "rig/rigctld/RigctldReply.h"

#include <charconv>

namespace tarvex {

namespace {

constexpr std::string_view ResultPrefix = "RPRT ";
constexpr std::string_view RawReplyPrefix = "Reply: ";
// An empty raw reply may be printed without its line break: "Reply: RPRT -5".
constexpr std::string_view EmptyRawReplyPrefix = "Reply: RPRT ";

std::optional<int> ResultCode(std::string_view line, std::string_view prefix) {
    if (line.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    const std::string_view number = line.substr(prefix.size());
    int code = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), code);
    // The rest of the line must be a number and nothing more; "RPRT 0 x" is no result line and is
    // kept as a field.
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return code;
}

// Splits at the first colon and drops one blank after it, so later colons stay in the value. A
// line without a colon, such as "0.5", becomes a name with an empty value, which RigctldPower
// relies on for bare levels.
std::pair<std::string, std::string> Field(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return {std::string(line), {}};
    std::string_view value = line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    return {std::string(line.substr(0, colon)), std::string(value)};
}

// The command name of an echo line ("get_freq:", "set_freq: 14074000"), or nothing for any other line.
// Command names start with a small letter ("get_freq", "mW2power"); field names ("Frequency", "TX VFO",
// "Reply") start with a capital.
std::optional<std::string_view> EchoName(std::string_view line) {
    const std::size_t colon = line.find(':');
    // The colon must end the line or be followed by a blank, so "a:b" is no echo. Refusing a colon
    // at position 0 also keeps name.front() valid below.
    if (colon == 0 || colon == std::string_view::npos || (colon + 1 < line.size() && line[colon + 1] != ' '))
        return std::nullopt;
    const std::string_view name = line.substr(0, colon);
    if (name.front() < 'a' || name.front() > 'z')
        return std::nullopt;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return std::nullopt;
    return name;
}

} // namespace

// A field without a value gives an empty text, which differs from nothing for a missing field.
std::optional<std::string> RigctldReply::Value(std::string_view key) const {
    for (const auto& [name, value] : fields)
        if (name == key)
            return value;
    return std::nullopt;
}

void RigctldReplyReader::Expect(ReplyFraming framing) {
    expected_.push_back(std::move(framing));
}

RigctldReplyReader::Result RigctldReplyReader::Feed(std::string_view bytes) {
    Result result;
    if (broken_) {
        result.error = "the reply stream broke earlier";
        return result;
    }
    // Bytes after the last line break wait here for the next Feed.
    buffer_.append(bytes);
    for (std::size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        if (auto reply = TakeLineWithNul(std::move(line), result.error))
            result.replies.push_back(std::move(*reply));
        if (result.error) {
            broken_ = true;
            break;
        }
    }
    // With no request open even an unfinished line is an error, reported without waiting for its
    // line break. Replies completed in this call are still returned.
    if (!broken_ && !buffer_.empty() && expected_.empty()) {
        result.error = "rigctld sent bytes nobody asked for";
        broken_ = true;
    }
    return result;
}

// Also forgets the requests still open, so replies to them must not be fed afterwards.
void RigctldReplyReader::Reset() {
    buffer_.clear();
    expected_.clear();
    current_ = {};
    echoSeen_ = false;
    broken_ = false;
}

std::optional<RigctldReply> RigctldReplyReader::TakeLineWithNul(std::string line,
                                                                std::optional<std::string>& error) {
    const std::size_t nul = line.find('\0');
    if (nul == std::string::npos)
        return TakeLine(std::move(line), error);
    const bool rawReplyLine = !expected_.empty() && expected_.front().rawReply && echoSeen_ &&
                              line.compare(0, RawReplyPrefix.size(), RawReplyPrefix) == 0 &&
                              line.find('\0', nul + 1) == std::string::npos;
    if (!rawReplyLine) {
        error = "rigctld sent a NUL byte in \"" + line.substr(0, nul) + "\"";
        return std::nullopt;
    }
    // "Reply: EX048050;\0RPRT 0" is treated as two lines: the part before the NUL becomes the
    // field "Reply", and the rest closes the reply with code 0.
    current_.fields.push_back(Field(std::string_view(line).substr(0, nul)));
    return TakeLine(line.substr(nul + 1), error);
}

std::optional<RigctldReply> RigctldReplyReader::TakeLine(std::string line,
                                                         std::optional<std::string>& error) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (expected_.empty()) {
        error = "rigctld sent a line nobody asked for: \"" + line + "\"";
        return std::nullopt;
    }
    const ReplyFraming& framing = expected_.front();
    RigctldReply done;
    if (framing.singleLine) {
        // framing refers to the front element and is not valid after this. The reply keeps code 0,
        // so a single-line answer counts as successful.
        expected_.pop_front();
        done.fields.push_back(Field(line));
        return done;
    }
    const std::optional<std::string_view> echo = EchoName(line);
    if (!echoSeen_) {
        // The first line must be the echo of the expected command, which shows that replies and
        // requests are still in step.
        if (!echo || (!framing.echo.empty() && *echo != framing.echo)) {
            error = "rigctld answered \"" + line + "\" where the reply to " +
                    (framing.echo.empty() ? std::string("a command") : framing.echo) + " begins";
            return std::nullopt;
        }
        echoSeen_ = true;
        return std::nullopt;
    }
    // Within a reply any line shaped like an echo counts as the start of the next one. A field
    // whose name looks like a command name, such as "foo: 1", would break the stream too.
    if (echo) {
        error = "the reply to " + (framing.echo.empty() ? std::string("a command") : framing.echo) +
                " ran into \"" + line + "\" before its RPRT line";
        return std::nullopt;
    }
    std::optional<int> code = ResultCode(line, ResultPrefix);
    if (!code) {
        code = ResultCode(line, EmptyRawReplyPrefix);
        // "Reply: RPRT -5" gives an empty "Reply" field and code -5, so the field exists as it
        // does for other raw replies.
        if (code)
            current_.fields.emplace_back("Reply", "");
    }
    if (!code) {
        current_.fields.push_back(Field(line));
        return std::nullopt;
    }
    // Leaves current_ empty for the next reply; the echo flag and the queue must move on together
    // with it.
    done = std::exchange(current_, {});
    done.code = *code;
    echoSeen_ = false;
    expected_.pop_front();
    return done;
}

} // namespace tarvex
