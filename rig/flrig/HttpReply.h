#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvex {

// Frames one HTTP/1.x answer to a POST from the bytes as they arrive: the status line, the headers, and a
// body of the announced Content-Length. XML-RPC servers (flrig's included) always announce the length; an
// answer without one, a chunked one, one whose headers or body exceed the limits, or one with bytes after
// its body is refused, so that no answer can grow without end.
class HttpReply {
public:
    enum class State { Incomplete, Complete, Failed };

    static constexpr std::size_t MaxHeaderBytes = 16 * 1024;

    explicit HttpReply(std::size_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}

    // Takes the next bytes of the answer; once Complete or Failed, any further byte fails it.
    State Feed(std::string_view bytes);

    State Current() const { return state_; }
    // The body of a complete answer with status 200.
    const std::string& Body() const { return body_; }
    // Why the answer failed: "HTTP 404 Not Found", "the answer announces 900000 bytes", ...
    const std::string& Problem() const { return problem_; }
    // Whether the server keeps the connection open for the next call.
    bool KeepsAlive() const { return keepAlive_; }

private:
    State Fail(std::string problem);
    State ReadHead();

    std::size_t maxBodyBytes_;
    State state_ = State::Incomplete;
    std::string head_;
    std::string body_;
    std::size_t bodyBytes_ = 0;
    bool headRead_ = false;
    bool keepAlive_ = true;
    std::string problem_;
};

} // namespace tarvex
