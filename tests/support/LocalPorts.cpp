#include "tests/support/LocalPorts.h"

#include "tools/Loopback.h"

#include <arpa/inet.h>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvex::test {

int FreePort() {
    // Below the range the kernel hands out to outgoing connections (32768 and up by default): a port taken
    // from there can become some client socket's own before the server it is meant for binds it.
    constexpr int First = 20000;
    constexpr int Count = 12000;
    thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < Count; ++attempt) {
        const sockaddr_in address =
            LoopbackAddress(First + std::uniform_int_distribution<int>(0, Count - 1)(random));
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool free = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (free)
            return ntohs(address.sin_port);
    }
    throw std::runtime_error("no free port on 127.0.0.1");
}

bool Listens(int port) {
    const sockaddr_in address = LoopbackAddress(port);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool listens = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return listens;
}

std::set<int> ClientPortsOf(int port) {
    // "sl local_address rem_address st ...": addresses as hex IP:port, state 01 for established.
    constexpr const char* Established = "01";
    std::set<int> clients;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        if (!(fields >> slot >> local >> remote >> state) || state != Established)
            continue;
        const auto portOf = [](const std::string& address) {
            return std::stoi(address.substr(address.find(':') + 1), nullptr, 16);
        };
        if (portOf(remote) == port)
            clients.insert(portOf(local));
    }
    return clients;
}

} // namespace tarvex::test
