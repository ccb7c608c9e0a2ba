// linkdelay: a TCP relay on 127.0.0.1 that acts as a slow network between a client and a server on this
// machine. Each byte is delivered a chosen time after it arrived, in order, in each direction; all traffic
// can be held for a while or until released, as by a pulled cable.
//
//   linkdelay --to PORT [--listen PORT] [--delay MS] [--byte-gap MS]
//
// It listens on 127.0.0.1:PORT (0 or none: a free port) and connects each client to 127.0.0.1:--to. --delay
// is the one-way delay (a round trip costs twice as much); --byte-gap sends each byte on its own, at least
// that many ms after the one before it. Once listening it prints "listening PORT". Commands on stdin, one
// per line, each answered "ok" or "error: ...":
//   delay MS     the one-way delay from now on (bytes already under way keep theirs)
//   hold [MS]    deliver nothing, in either direction, for MS ms or until "release"
//   release      deliver what was held; bytes due by now leave at once
// A client or server that closes its end closes the other once its bytes are delivered. The end of stdin
// ends the relay.

#include "tools/Loopback.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

[[noreturn]] void Fail(const std::string& what) {
    std::cerr << "linkdelay: " << what << ": " << std::strerror(errno) << "\n";
    std::exit(1);
}

void NoDelay(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Bytes that arrived together and leave together; an empty chunk with end set is the sender's close.
struct Chunk {
    Clock::time_point due;
    std::string bytes;
    bool end = false;
};

// One direction of one connection.
struct Direction {
    int from = -1;
    int to = -1;
    std::deque<Chunk> queue;
    bool readClosed = false;  // the sender closed
    bool writeClosed = false; // its close was passed on
    Clock::time_point nextByte{};
};

struct Connection {
    Direction up;   // client to server
    Direction down; // server to client
    bool Done() const { return up.writeClosed && down.writeClosed; }
};

class Relay {
public:
    Relay(int listenPort, int targetPort, Milliseconds delay, Milliseconds byteGap)
        : target_(targetPort), delay_(delay), byteGap_(byteGap) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = tarvex::LoopbackAddress(listenPort);
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 16) != 0)
            Fail("cannot listen on 127.0.0.1:" + std::to_string(listenPort));
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        std::cout << "listening " << ntohs(address.sin_port) << std::endl;
    }

    void Run() {
        for (;;) {
            std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const auto& connection : connections_) {
                fds.push_back({connection->up.readClosed ? -1 : connection->up.from, POLLIN, 0});
                fds.push_back({connection->down.readClosed ? -1 : connection->down.from, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), TimeoutMs()) < 0 && errno != EINTR)
                Fail("poll");
            if (fds[0].revents & (POLLIN | POLLHUP) && !ReadCommands())
                return;
            // Only the connections polled have results; one accepted now is served from the next turn.
            const std::size_t polled = connections_.size();
            if (fds[1].revents & POLLIN)
                Accept();
            for (std::size_t i = 0; i < polled; ++i) {
                if (fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))
                    Receive(connections_[i]->up);
                if (fds[3 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))
                    Receive(connections_[i]->down);
            }
            if (holdUntil_ && Clock::now() >= *holdUntil_)
                holdUntil_.reset();
            if (!Held())
                for (const auto& connection : connections_) {
                    Deliver(connection->up);
                    Deliver(connection->down);
                }
            std::erase_if(connections_, [](const std::unique_ptr<Connection>& connection) {
                if (!connection->Done())
                    return false;
                close(connection->up.from);
                close(connection->down.from);
                return true;
            });
        }
    }

private:
    bool Held() const { return held_ || holdUntil_.has_value(); }

    int TimeoutMs() const {
        std::optional<Clock::time_point> next = holdUntil_;
        if (!Held())
            for (const auto& connection : connections_)
                for (const Direction* direction : {&connection->up, &connection->down})
                    if (!direction->queue.empty()) {
                        const auto due = std::max(direction->queue.front().due, direction->nextByte);
                        next = next ? std::min(*next, due) : due;
                    }
        if (!next)
            return -1;
        const auto wait = std::chrono::duration_cast<Milliseconds>(*next - Clock::now()).count();
        return static_cast<int>(std::max<long long>(0, wait + 1));
    }

    void Accept() {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = tarvex::LoopbackAddress(target_);
        if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(client);
            if (server >= 0)
                close(server);
            return;
        }
        NoDelay(client);
        NoDelay(server);
        auto connection = std::make_unique<Connection>();
        connection->up.from = connection->down.to = client;
        connection->up.to = connection->down.from = server;
        connections_.push_back(std::move(connection));
    }

    void Receive(Direction& direction) {
        char buffer[4096];
        const ssize_t count = read(direction.from, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            return;
        const auto due = Clock::now() + delay_;
        if (count <= 0) {
            direction.readClosed = true;
            direction.queue.push_back({due, {}, true});
            return;
        }
        direction.queue.push_back({due, std::string(buffer, static_cast<std::size_t>(count))});
    }

    void Deliver(Direction& direction) {
        while (!direction.queue.empty() && !direction.writeClosed) {
            Chunk& chunk = direction.queue.front();
            const auto now = Clock::now();
            if (chunk.due > now || direction.nextByte > now)
                return;
            if (chunk.end) {
                shutdown(direction.to, SHUT_WR);
                direction.writeClosed = true;
                direction.queue.clear();
                return;
            }
            const std::size_t length = byteGap_.count() > 0 ? 1 : chunk.bytes.size();
            const ssize_t written = send(direction.to, chunk.bytes.data(), length, MSG_NOSIGNAL);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                // The receiver is gone: what it would have got is dropped, and the sender hears of it.
                direction.writeClosed = true;
                direction.queue.clear();
                shutdown(direction.from, SHUT_RD);
                return;
            }
            chunk.bytes.erase(0, static_cast<std::size_t>(written));
            if (chunk.bytes.empty())
                direction.queue.pop_front();
            if (byteGap_.count() > 0)
                direction.nextByte = now + byteGap_;
        }
    }

    // False at the end of stdin.
    bool ReadCommands() {
        char buffer[512];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0)
            return count < 0 && errno == EINTR;
        commands_.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t end; (end = commands_.find('\n')) != std::string::npos;) {
            const std::string line = commands_.substr(0, end);
            commands_.erase(0, end + 1);
            std::cout << Command(line) << std::endl;
        }
        return true;
    }

    static std::optional<long> Number(const std::string& text) {
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || value < 0 || value > 3600000)
            return std::nullopt;
        return value;
    }

    std::string Command(const std::string& line) {
        if (line == "release") {
            held_ = false;
            holdUntil_.reset();
            return "ok";
        }
        if (line == "hold") {
            held_ = true;
            return "ok";
        }
        if (line.rfind("hold ", 0) == 0) {
            const auto ms = Number(line.substr(5));
            if (!ms)
                return "error: usage: hold [MS]";
            holdUntil_ = Clock::now() + Milliseconds(*ms);
            return "ok";
        }
        if (line.rfind("delay ", 0) == 0) {
            const auto ms = Number(line.substr(6));
            if (!ms)
                return "error: usage: delay MS";
            delay_ = Milliseconds(*ms);
            return "ok";
        }
        return "error: unknown command '" + line + "'";
    }

    int listener_ = -1;
    int target_;
    Milliseconds delay_;
    Milliseconds byteGap_;
    bool held_ = false;
    std::optional<Clock::time_point> holdUntil_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::string commands_;
};

} // namespace

int main(int argc, char** argv) {
    int listenPort = 0;
    int targetPort = 0;
    long delay = 0;
    long byteGap = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (name == "--listen")
            listenPort = static_cast<int>(value);
        else if (name == "--to")
            targetPort = static_cast<int>(value);
        else if (name == "--delay")
            delay = value;
        else if (name == "--byte-gap")
            byteGap = value;
    }
    if (targetPort <= 0 || targetPort > 65535 || listenPort < 0 || listenPort > 65535 || delay < 0 ||
        byteGap < 0) {
        std::cerr << "usage: linkdelay --to PORT [--listen PORT] [--delay MS] [--byte-gap MS]\n";
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    Relay relay(listenPort, targetPort, Milliseconds(delay), Milliseconds(byteGap));
    relay.Run();
    return 0;
}
