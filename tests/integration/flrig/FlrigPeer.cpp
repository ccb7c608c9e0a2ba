#include "tests/integration/flrig/FlrigPeer.h"

#include "tests/support/Files.h"
#include "tests/support/LocalPorts.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tarvex::test {

namespace {

using namespace std::chrono_literals;

// flrig listens about 15 s after its start; much longer on a loaded machine.
constexpr auto ListenTimeout = 90s;

} // namespace

FlrigPeer::FlrigPeer(const std::string& serialDevice) : port_(FreePort()) {
    // flrig takes the radio from flrig.prefs and its serial port and XML-RPC port from <radio>.prefs,
    // which it reads only with a "version" line. comm_baudrate is an index: 7 is 38400.
    const std::string header = "; FLTK preferences file format 1.0\n; vendor: w1hkj.com\n; application: ";
    WriteFile(dir_ + "/flrig.prefs", header + "flrig\n\n[.]\n\nxcvr_name:FT-991A\n");
    WriteFile(dir_ + "/FT-991A.prefs", header + "FT-991A\n\n[.]\n\nversion:1.4.7\nxcvr_serial_port:" +
                                           std::filesystem::canonical(serialDevice).string() +
                                           "\ncomm_baudrate:7\nxmlport:" + std::to_string(port_) + "\n");
    display_ = std::make_unique<VirtualDisplay>("1024x768");
}

FlrigPeer::~FlrigPeer() {
    Stop(flrig_);
    display_.reset();
}

void FlrigPeer::Start() {
    const std::string output = dir_ + "/flrig.out";
    flrig_ = fork();
    if (flrig_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int log = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        setenv("HOME", dir_.c_str(), 1);
        setenv("DISPLAY", display_->Name().c_str(), 1);
        const std::string configDir = dir_ + "/";
        execlp("flrig", "flrig", "--config-dir", configDir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + ListenTimeout;
    while (!Listens(port_)) {
        if (flrig_ > 0 && waitpid(flrig_, nullptr, WNOHANG) == flrig_)
            flrig_ = -1; // ended by itself
        if (flrig_ < 0 || std::chrono::steady_clock::now() > deadline) {
            Stop(flrig_);
            std::string said;
            try {
                said = ReadFile(output);
            } catch (const std::runtime_error&) {
            }
            throw std::runtime_error("flrig did not listen on port " + std::to_string(port_) +
                                     " (is the flrig package installed?): " +
                                     said.substr(said.size() > 400 ? said.size() - 400 : 0));
        }
        std::this_thread::sleep_for(200ms);
    }
}

void FlrigPeer::Kill() {
    Stop(flrig_);
}

void FlrigPeer::Stop(pid_t& process) {
    if (process <= 0)
        return;
    kill(process, SIGKILL);
    waitpid(process, nullptr, 0);
    process = -1;
}

} // namespace tarvex::test
