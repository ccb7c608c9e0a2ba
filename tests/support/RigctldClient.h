#pragma once

#include <string>

namespace tarvex::test {

// A client of rigctld of the test's own, as a logger beside the panel would be: a request line out, the
// reply up to its "RPRT n" line back. It blocks, so it may run on a thread of its own.
class RigctldClient {
public:
    // Raises std::runtime_error when rigctld does not take the connection.
    explicit RigctldClient(int port);
    ~RigctldClient();
    RigctldClient(const RigctldClient&) = delete;
    RigctldClient& operator=(const RigctldClient&) = delete;

    // The whole reply to line ("+f"); raises when it is not complete within 5 s.
    std::string Ask(const std::string& line);
    // The value of the field of the reply to line ("+\\get_cache", "Timeout (msecs)"); "" when the reply has
    // no such field.
    std::string Ask(const std::string& line, const std::string& field);
    // Asks line until its reply contains wanted, for up to 3 s; returns the last reply.
    std::string AskUntil(const std::string& line, const std::string& wanted);

private:
    int fd_ = -1;
};

} // namespace tarvex::test
