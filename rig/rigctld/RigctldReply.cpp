#include "rig/rigctld/RigctldReply.h"

#include <charconv>

namespace tarvex {

namespace {

constexpr std::string_view ResultPrefix = "RPRT ";
// An empty raw reply is printed without its line break: "Reply: RPRT -5".
constexpr std::string_view EmptyRawReplyPrefix = "Reply: RPRT ";

std::optional<int> ResultCode(std::string_view line, std::string_view prefix) {
    if (line.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    const std::string_view number = line.substr(prefix.size());
    int code = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), code);
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return code;
}

std::pair<std::string, std::string> Field(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return {std::string(line), {}};
    std::string_view value = line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    return {std::string(line.substr(0, colon)), std::string(value)};
}

} // namespace

std::optional<std::string> RigctldReply::Value(std::string_view key) const {
    for (const auto& [name, value] : fields)
        if (name == key)
            return value;
    return std::nullopt;
}

std::vector<RigctldReply> RigctldReplyReader::Feed(std::string_view bytes) {
    buffer_.append(bytes);
    std::vector<RigctldReply> replies;
    for (std::size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        if (auto reply = TakeLine(std::move(line)))
            replies.push_back(std::move(*reply));
    }
    return replies;
}

void RigctldReplyReader::Reset() {
    buffer_.clear();
    current_ = {};
    echoSeen_ = false;
    singleLine_ = false;
}

std::optional<RigctldReply> RigctldReplyReader::TakeLine(std::string line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    RigctldReply done;
    if (singleLine_) {
        singleLine_ = false;
        done.fields.push_back(Field(line));
        return done;
    }
    if (const auto code = ResultCode(line, ResultPrefix)) {
        done = std::exchange(current_, {});
        done.code = *code;
        echoSeen_ = false;
        return done;
    }
    if (const auto code = ResultCode(line, EmptyRawReplyPrefix)) {
        done = std::exchange(current_, {});
        done.fields.emplace_back("Reply", "");
        done.code = *code;
        echoSeen_ = false;
        return done;
    }
    if (!echoSeen_)
        echoSeen_ = true; // the echo of the command carries nothing we need
    else
        current_.fields.push_back(Field(line));
    return std::nullopt;
}

} // namespace tarvex
