/*
 * Trades text lines over a Unix stream socket: Send writes one line, then blocks until a whole
 * reply line has gathered in pending_, so replies pair with requests by order alone.
 */
#include "tests/support/CatsimControl.h"

#include "tests/support/Descriptors.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarvex::test {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("catsim control: " + what + ": " + std::strerror(errno));
}

} // namespace

CatsimControl::CatsimControl(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too, as the copy below includes it: with Linux's 108-byte
    // sun_path the longest path is 107 characters.
    if (socketPath.size() >= sizeof address.sun_path)
        throw std::runtime_error("catsim control: socket path too long: " + socketPath);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        Fail("socket");
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The destructor does not run when the constructor throws, so the descriptor is closed
        // here.
        close(fd_);
        Fail("cannot connect to " + socketPath);
    }
}

CatsimControl::~CatsimControl() {
    close(fd_);
}

std::string CatsimControl::Send(std::string_view line) {
    std::string out(line);
    out += '\n';
    WriteAll(fd_, out);
    for (;;) {
        // One read may bring part of a line or more than one: from "ok\nsta" this returns "ok" and
        // keeps "sta" for the next call.
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            std::string reply = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (reply.rfind("error", 0) == 0)
                throw std::runtime_error("catsim control: " + std::string(line) + ": " + reply);
            return reply;
        }
        char buffer[512];
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            Fail("read");
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace tarvex::test
