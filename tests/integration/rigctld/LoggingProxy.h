#pragma once

#include <QThread>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace tarvex::test {

// A TCP relay between the rig link and rigctld that keeps every byte the client sent, so a test can check
// the protocol stream itself. It runs on a thread of its own: the rig link's start-up connect blocks the
// test's thread.
class LoggingProxy {
public:
    explicit LoggingProxy(int targetPort);
    ~LoggingProxy();
    LoggingProxy(const LoggingProxy&) = delete;
    LoggingProxy& operator=(const LoggingProxy&) = delete;

    int Port() const { return port_; }
    // Closes each of the next count clients once it has sent something, as rigctld now and then does.
    void DropClients(int count);
    // From now on, rigctld's reply lines that read `from` reach the client reading `to`: a rigctld of
    // another Hamlib version, say, that names a mode differently.
    void RewriteReplyLines(const std::string& from, const std::string& to);
    // Complete lines sent by the client so far, without their line breaks.
    std::vector<std::string> ClientLines() const;

private:
    class Relay;
    void Stop();
    void Record(const QByteArray& bytes);
    QByteArray Rewritten(const QByteArray& line) const;

    QThread thread_;
    Relay* relay_ = nullptr;
    int port_ = 0;
    std::atomic<int> clientsToDrop_ = 0;
    mutable std::mutex mutex_;
    std::string clientBytes_;
    std::vector<std::pair<std::string, std::string>> replyRewrites_;
};

} // namespace tarvex::test
