#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>

namespace tarvex {

// The address of a TCP port on 127.0.0.1, where the tools and the tests keep their servers.
inline sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace tarvex
