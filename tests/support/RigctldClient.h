#pragma once

#include <QTcpSocket>
#include <string>

namespace tarvex::test {

// A client of rigctld of the test's own, as a logger beside the panel would be. It blocks, so it may run on
// a thread of its own, made there.
class RigctldClient {
public:
    explicit RigctldClient(int port);
    // The value of the field of the answer to line ("+\\get_cache", "Timeout (msecs)"); raises when rigctld
    // does not answer within 3 s.
    std::string Ask(const std::string& line, const std::string& field);

private:
    QTcpSocket socket_;
};

} // namespace tarvex::test
