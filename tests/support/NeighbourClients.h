#pragma once

#include <QThread>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvex::test {

// Other clients of the panel's rig server, each on its own thread and connection, reading the frequency
// over and over as loggers beside the panel do. Every frequency any of them is answered is kept, in order.
class NeighbourClients {
public:
    // Reads the frequency once, as the server answers it; raises when the server does not answer.
    using Read = std::function<std::string()>;
    struct Client {
        // Opens the client's connection, on its own thread, and gives its read.
        std::function<Read()> connect;
        std::chrono::milliseconds pause; // between reads
    };

    explicit NeighbourClients(const std::vector<Client>& clients);
    ~NeighbourClients();
    NeighbourClients(const NeighbourClients&) = delete;
    NeighbourClients& operator=(const NeighbourClients&) = delete;

    // How many frequencies were answered so far; the answers from a count on.
    std::size_t Count();
    std::vector<std::string> Since(std::size_t from);
    // What went wrong on a client's connection; empty while all work.
    std::string Failure();
    // Expects every answer from a count on to be hz, and no client to have failed; during says what the panel
    // was doing meanwhile.
    void ExpectOnly(const std::string& hz, std::size_t from, const std::string& during);

private:
    void Poll(const Client& client);

    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::vector<std::string> answers_;
    std::string failure_;
    std::vector<std::unique_ptr<QThread>> threads_; // Qt's, for the timers of a Qt client
};

} // namespace tarvex::test
