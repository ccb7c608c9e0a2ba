#include "tests/support/RigctldClient.h"

#include "tests/support/Descriptors.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tarvex::test {

namespace {

// A reply ends with the line that carries its result code.
bool Complete(const std::string& reply) {
    const std::size_t last = reply.rfind("RPRT ");
    return last != std::string::npos && reply.find('\n', last) != std::string::npos;
}

} // namespace

RigctldClient::RigctldClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const std::string reason = std::strerror(errno);
        if (fd_ >= 0)
            close(fd_);
        throw std::runtime_error("cannot connect to rigctld on port " + std::to_string(port) + ": " + reason);
    }
}

RigctldClient::~RigctldClient() {
    close(fd_);
}

std::string RigctldClient::Ask(const std::string& line) {
    WriteAll(fd_, line + "\n");
    std::string reply;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Complete(reply)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd readable{fd_, POLLIN, 0};
        char buffer[512];
        ssize_t count = 0;
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0 ||
            (count = read(fd_, buffer, sizeof buffer)) <= 0)
            throw std::runtime_error("no complete reply to \"" + line + "\", got \"" + reply + "\"");
        reply.append(buffer, static_cast<std::size_t>(count));
    }
    return reply;
}

std::string RigctldClient::Ask(const std::string& line, const std::string& field) {
    const std::string reply = Ask(line);
    const auto at = reply.find(field + ": ");
    if (at == std::string::npos)
        return "";
    const auto value = at + field.size() + 2;
    return reply.substr(value, reply.find('\n', value) - value);
}

std::string RigctldClient::AskUntil(const std::string& line, const std::string& wanted) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::string reply = Ask(line);
    while (reply.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        reply = Ask(line);
    }
    return reply;
}

} // namespace tarvex::test
