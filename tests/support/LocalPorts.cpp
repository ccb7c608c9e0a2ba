#include "tests/support/LocalPorts.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <random>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvex::test {

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

int FreePort() {
    // Below the range the kernel hands out to outgoing connections (32768 and up by default): a port taken
    // from there can become some client socket's own before the server it is meant for binds it.
    constexpr int First = 20000;
    constexpr int Count = 12000;
    thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < Count; ++attempt) {
        const sockaddr_in address =
            Loopback(First + std::uniform_int_distribution<int>(0, Count - 1)(random));
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool free = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (free)
            return ntohs(address.sin_port);
    }
    throw std::runtime_error("no free port on 127.0.0.1");
}

bool Listens(int port) {
    const sockaddr_in address = Loopback(port);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool listens = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return listens;
}

} // namespace tarvex::test
