/*
 * Repeats write until the view is empty, so empty input makes no system call.
 */
#include "tests/support/Descriptors.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace tarvex::test {

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw std::runtime_error("write failed: " + std::string(std::strerror(errno)));
        // After a short write, say 3 of 5 bytes, the next round sends the remaining 2.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace tarvex::test
