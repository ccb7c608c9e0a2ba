/*
 * Runs Xvfb as a child process and learns its display number over a pipe. The constructor forks,
 * the child turns into Xvfb holding the write end, and the parent reads until a newline, end of
 * file or timeout. A failed start and the destructor both clean up through Stop().
 */
#include "tests/support/VirtualDisplay.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvex::test {

namespace {

constexpr int StartTimeoutMs = 20000;

// The display number Xvfb writes to -displayfd once it accepts clients; empty when it ended first.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // The limit applies to each wait for a byte, not to the whole number.
        if (poll(&ready, 1, StartTimeoutMs) <= 0)
            return {};
        char byte = 0;
        const ssize_t count = read(fd, &byte, 1);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0 || byte == '\n')
            return number;
        number += byte;
    }
}

} // namespace

VirtualDisplay::VirtualDisplay(const std::string& size) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("Xvfb: cannot create a pipe");
    const std::string displayFd = std::to_string(pipeFds[1]);
    const std::string screen = size + "x24";
    server_ = fork();
    if (server_ == 0) {
        // Xvfb ends with the test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // O_CLOEXEC would close this end at exec, but Xvfb must inherit it to report its number.
        fcntl(pipeFds[1], F_SETFD, 0);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the parent holds a write end, read() cannot see end of file, and an Xvfb that ended
    // early would cost the full timeout.
    close(pipeFds[1]);
    const std::string number = server_ > 0 ? ReadDisplayNumber(pipeFds[0]) : std::string();
    close(pipeFds[0]);
    if (number.empty()) {
        // The destructor does not run when the constructor throws, so the child is ended here.
        Stop();
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    Stop();
}

void VirtualDisplay::Stop() {
    // kill() with -1 would signal every process it may reach, so a failed fork or a repeated call
    // ends here.
    if (server_ <= 0)
        return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    server_ = -1;
}

} // namespace tarvex::test
