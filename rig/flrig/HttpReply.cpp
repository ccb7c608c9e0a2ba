/*
 * Turns the byte chunks of one answer into a checked body. Feed gathers chunks in head_ until the
 * blank line shows up, ReadHead then checks the status and settles the body's length, and what
 * follows goes into body_ until that length is reached. Every refusal passes through Fail, and
 * Failed is final, so one object serves one answer.
 */
#include "rig/flrig/HttpReply.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace tarvex {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for the negative values that bytes
// above 0x7F have where char is signed.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Printable for a message: at most 60 bytes, control bytes as '?'.
std::string Shown(std::string_view text) {
    std::string shown(text.substr(0, 60));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = '?';
    return shown;
}

} // namespace

// Clearing the body keeps Body() from handing out part of an answer, even when a surplus byte
// fails one that was already Complete.
HttpReply::State HttpReply::Fail(std::string problem) {
    problem_ = std::move(problem);
    state_ = State::Failed;
    body_.clear();
    return state_;
}

HttpReply::State HttpReply::Feed(std::string_view bytes) {
    if (state_ == State::Failed || bytes.empty())
        return state_;
    if (state_ == State::Complete)
        return Fail("the answer goes on after its announced length");
    if (!headRead_) {
        const std::size_t before = head_.size();
        // Takes no more than the limit plus the four bytes of the blank line, so headers of
        // exactly 16384 bytes still fit.
        head_.append(bytes.substr(0, MaxHeaderBytes + 4 - std::min(before, MaxHeaderBytes + 4)));
        // Searching the whole of head_ finds a blank line split between chunks: with 10 bytes held
        // and the match at 8, 8 + 4 - 10 = 2 bytes of this chunk still belong to the headers.
        const std::size_t end = head_.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (head_.size() > MaxHeaderBytes)
                return Fail("the answer's headers exceed " + std::to_string(MaxHeaderBytes) + " bytes");
            return state_;
        }
        // What followed the blank line belongs to the body.
        bytes.remove_prefix(end + 4 - before);
        head_.resize(end);
        headRead_ = true;
        if (ReadHead() == State::Failed)
            return state_;
    }
    // body_ never grows past bodyBytes_, so the subtraction cannot wrap. With a length of 0, any
    // byte left after the headers fails an answer that ReadHead had already marked Complete.
    if (bytes.size() > bodyBytes_ - body_.size())
        return Fail("the answer goes on after its announced length");
    body_.append(bytes);
    if (body_.size() == bodyBytes_)
        state_ = State::Complete;
    return state_;
}

HttpReply::State HttpReply::ReadHead() {
    std::string_view head = head_;
    const std::size_t lineEnd = head.find("\r\n");
    const std::string_view statusLine = head.substr(0, lineEnd);
    head.remove_prefix(lineEnd == std::string_view::npos ? head.size() : lineEnd + 2);

    // "HTTP/1.1 200 OK"
    if (statusLine.substr(0, 7) != "HTTP/1." || statusLine.size() < 12 || statusLine[8] != ' ')
        return Fail("not an HTTP answer: \"" + Shown(statusLine) + "\"");
    // HTTP/1.1 keeps connections open by default and HTTP/1.0 does not; a Connection header below
    // can overrule either.
    keepAlive_ = statusLine[7] == '1';
    const std::string_view status = statusLine.substr(9, 3);
    if (status != "200")
        return Fail("HTTP " + Shown(Trimmed(statusLine.substr(9))));

    std::optional<std::size_t> length;
    while (!head.empty()) {
        const std::size_t end = head.find("\r\n");
        const std::string_view line = head.substr(0, end);
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 2);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return Fail("a malformed HTTP header: \"" + Shown(line) + "\"");
        const std::string name = Lower(Trimmed(line.substr(0, colon)));
        const std::string_view value = Trimmed(line.substr(colon + 1));
        if (name == "content-length") {
            // from_chars into an unsigned type takes no sign, and stop must reach the end, so "-5"
            // and "12x" are refused; so is a second Content-Length, even an equal one.
            std::size_t bytes = 0;
            const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), bytes);
            if (value.empty() || error != std::errc() || stop != value.data() + value.size() || length)
                return Fail("the answer's length \"" + Shown(value) + "\" is not a number");
            length = bytes;
        } else if (name == "transfer-encoding") {
            return Fail("a \"" + Shown(value) + "\" answer, which is not read");
        } else if (name == "connection") {
            const std::string option = Lower(value);
            if (option == "close")
                keepAlive_ = false;
            else if (option == "keep-alive")
                keepAlive_ = true;
        }
    }
    if (!length)
        return Fail("the answer does not say its length");
    if (*length > maxBodyBytes_)
        return Fail("the answer announces " + std::to_string(*length) + " bytes, more than the " +
                    std::to_string(maxBodyBytes_) + " read");
    bodyBytes_ = *length;
    if (bodyBytes_ == 0)
        state_ = State::Complete;
    return state_;
}

} // namespace tarvex
