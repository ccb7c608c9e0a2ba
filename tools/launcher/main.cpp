// tarvex-simradio: the simulated radio (catsim) behind a real rigctld, tied to this process's lifetime.
//
//   tarvex-simradio --port PORT --dir DIR [--radio NAME] [--commands] [--vfo] [--defaults]
//                   [-- more rigctld options]
//
// NAME is one of catsim's radios (an FT-991 by default); rigctld runs with its Hamlib model. rigctld waits
// 0.5 s for the radio without retries and caches nothing, so that tests see a silent radio at once and every
// change at the next poll; with --defaults it runs with the model's own timeout, retries and cache, as
// operators run it.
// DIR receives radio.pty (the terminal link), control.sock (catsim's control socket) and trace.log (catsim's
// trace). Once rigctld listens a line "ready port=PORT dir=DIR" goes to stdout. SIGTERM, SIGINT,
// SIGHUP or the death of the parent process stop both children; they are also told to die with this
// process. With --commands, stdin takes "kill-rigctld", "start-rigctld", "kill-catsim", "start-catsim" and
// "quit", one per line, each answered by one line, and the end of stdin stops everything (so a caller that
// dies takes it all along).

#include "tools/Loopback.h"
#include "tools/catsim/RadioModels.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

int signalPipe[2] = {-1, -1};

void ForwardSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t ignored = write(signalPipe[1], &byte, 1);
    errno = saved;
}

struct Options {
    int port = 0;
    std::string dir;
    std::string radio{tarvex::catsim::DefaultRadio};
    bool commands = false;
    bool vfoArguments = false;
    bool rigctldDefaults = false;
    std::vector<std::string> rigctldExtra;
};

[[noreturn]] void Usage() {
    std::cerr << "usage: tarvex-simradio --port PORT --dir DIR [--radio NAME] [--commands] [--vfo] "
                 "[--defaults] [-- rigctld options]\n";
    std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--") {
            options.rigctldExtra.assign(argv + i + 1, argv + argc);
            break;
        }
        if (name == "--commands")
            options.commands = true;
        else if (name == "--vfo")
            options.vfoArguments = true;
        else if (name == "--defaults")
            options.rigctldDefaults = true;
        else if (name == "--port" && i + 1 < argc)
            options.port = std::atoi(argv[++i]);
        else if (name == "--dir" && i + 1 < argc)
            options.dir = argv[++i];
        else if (name == "--radio" && i + 1 < argc)
            options.radio = argv[++i];
        else
            Usage();
    }
    if (options.port <= 0 || options.port > 65535 || options.dir.empty() ||
        !tarvex::catsim::FindRadioModel(options.radio))
        Usage();
    return options;
}

std::string OwnDirectory() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    const std::string self(path, static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/'));
}

// Starts a program that dies with this process.
pid_t Spawn(const std::vector<std::string>& arguments) {
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0)
        return child;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);
    // stdout carries the launcher's own answers; children talk on stderr and read nothing.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "tarvex-simradio: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
}

// Collects a child that ended and forgets its id, so that no signal can reach a recycled one.
bool Reaped(pid_t& pid) {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid)
        pid = -1;
    return pid <= 0;
}

// SIGTERM first, SIGKILL when it does not end within two seconds.
void Stop(pid_t& pid) {
    if (Reaped(pid))
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200 && !Reaped(pid); ++i)
        std::this_thread::sleep_for(10ms);
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

template <typename Condition> bool WaitFor(Condition condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Whether a socket listens on the loopback port, read from the kernel's table instead of connecting: a
// probe connection costs a radio query, and rigctld 4.5 now and then drops a client that connects just
// after another one left.
bool Listens(int port) {
    std::ifstream table("/proc/net/tcp");
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    constexpr std::string_view ListenState = "0A";
    std::string line;
    std::getline(table, line); // column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local == wanted && state == ListenState)
            return true;
    }
    return false;
}

// Whether nothing listens on the port: another listener would answer in place of our rigctld.
bool PortIsFree(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = tarvex::LoopbackAddress(port);
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return free;
}

// Hamlib 4.6 and 4.7 take no cache timeout from the command line (-C cache_timeout keeps 1000 ms): it is set
// through the daemon itself. True once rigctld answered RPRT 0.
bool SetCacheTimeout(int port, int timeoutMs) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = tarvex::LoopbackAddress(port);
    bool set = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string line = "+\\set_cache " + std::to_string(timeoutMs) + "\n";
        timeval patience{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        std::string reply;
        char buffer[256];
        if (write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()))
            for (ssize_t count;
                 reply.find("RPRT") == std::string::npos && (count = read(fd, buffer, sizeof buffer)) > 0;)
                reply.append(buffer, static_cast<std::size_t>(count));
        set = reply.find("RPRT 0") != std::string::npos;
    }
    close(fd);
    return set;
}

class Launcher {
public:
    explicit Launcher(Options options) : options_(std::move(options)) {}
    ~Launcher() {
        Stop(rigctld_);
        Stop(catsim_);
    }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    bool Start() {
        mkdir(options_.dir.c_str(), 0700);
        return StartCatsim() && StartRigctld();
    }

    // A restarted radio is a new one on a new terminal, behind the same link path, and adds to the trace.
    bool StartCatsim() {
        if (catsim_ > 0)
            return true;
        const std::string control = options_.dir + "/control.sock";
        unlink(control.c_str());
        catsim_ = Spawn({OwnDirectory() + "/catsim", "--radio", options_.radio, "--link", Pty(), "--control",
                         control, "--trace", options_.dir + "/trace.log"});
        struct stat info {};
        if (!WaitFor([&] { return stat(control.c_str(), &info) == 0 || Reaped(catsim_); }, 5000ms) ||
            catsim_ <= 0) {
            std::cerr << "tarvex-simradio: catsim did not start\n";
            return false;
        }
        return true;
    }

    bool StartRigctld() {
        if (rigctld_ > 0)
            return true;
        if (!PortIsFree(options_.port)) {
            std::cerr << "tarvex-simradio: port " << options_.port << " is in use\n";
            return false;
        }
        const int model = tarvex::catsim::FindRadioModel(options_.radio)->hamlibModel;
        std::vector<std::string> arguments{"rigctld",  "-m", std::to_string(model),         "-r",
                                           Pty(),      "-t", std::to_string(options_.port), "-T",
                                           "127.0.0.1"};
        if (!options_.rigctldDefaults)
            arguments.insert(arguments.end(),
                             {// A radio that stops answering is noticed in half a second.
                              "-C", "timeout=500,retry=0",
                              // Every read reaches the radio, so changes show at the next poll.
                              "-C", "cache_timeout=0"});
        if (options_.vfoArguments)
            arguments.emplace_back("--vfo");
        arguments.insert(arguments.end(), options_.rigctldExtra.begin(), options_.rigctldExtra.end());
        rigctld_ = Spawn(arguments);
        if (!WaitFor([&] { return Reaped(rigctld_) || Listens(options_.port); }, 10000ms) || rigctld_ <= 0) {
            std::cerr << "tarvex-simradio: rigctld does not listen on port " << options_.port << "\n";
            Stop(rigctld_);
            return false;
        }
        if (!options_.rigctldDefaults && !SetCacheTimeout(options_.port, 0)) {
            std::cerr << "tarvex-simradio: rigctld on port " << options_.port << " kept its cache\n";
            Stop(rigctld_);
            return false;
        }
        return true;
    }

    static void Kill(pid_t& pid) {
        if (Reaped(pid))
            return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    std::string ReadyLine() const {
        return "ready port=" + std::to_string(options_.port) + " dir=" + options_.dir;
    }

    // Runs until a stop signal, the end of stdin (with --commands) or "quit".
    void Run() {
        std::string pending;
        while (true) {
            std::vector<pollfd> fds{{signalPipe[0], POLLIN, 0}};
            if (options_.commands)
                fds.push_back({STDIN_FILENO, POLLIN, 0});
            if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                return;
            if (fds[0].revents & POLLIN) {
                char signal = 0;
                if (read(signalPipe[0], &signal, 1) == 1 && signal != SIGCHLD)
                    return;
                ReapUnexpectedExits();
            }
            if (fds.size() > 1 && fds[1].revents & (POLLIN | POLLHUP)) {
                char buffer[256];
                const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
                if (count <= 0)
                    return;
                pending.append(buffer, static_cast<std::size_t>(count));
                for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                    const std::string command = pending.substr(0, end);
                    pending.erase(0, end + 1);
                    if (command == "quit")
                        return;
                    std::cout << Execute(command) << std::endl;
                }
            }
        }
    }

private:
    std::string Pty() const { return options_.dir + "/radio.pty"; }

    std::string Execute(const std::string& command) {
        if (command == "kill-rigctld") {
            Kill(rigctld_);
            return "ok";
        }
        if (command == "kill-catsim") {
            Kill(catsim_);
            // As a USB serial device pulled out: its name goes too, so that rigctld, opening the radio
            // again, cannot reach a terminal the system has since given to another program.
            unlink(Pty().c_str());
            return "ok";
        }
        if (command == "start-rigctld")
            return StartRigctld() ? ReadyLine() : "error: rigctld did not start";
        if (command == "start-catsim")
            return StartCatsim() ? "ok" : "error: catsim did not start";
        return "error: unknown command '" + command + "'";
    }

    void ReapUnexpectedExits() {
        if (rigctld_ > 0 && Reaped(rigctld_))
            std::cerr << "tarvex-simradio: rigctld ended\n";
        if (catsim_ > 0 && Reaped(catsim_))
            std::cerr << "tarvex-simradio: catsim ended\n";
    }

    Options options_;
    pid_t catsim_ = -1;
    pid_t rigctld_ = -1;
};

} // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);

    // Die with the caller, even when it is killed outright.
    const pid_t caller = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != caller)
        return 1;

    if (pipe2(signalPipe, O_CLOEXEC) != 0)
        return 1;
    struct sigaction forward {};
    forward.sa_handler = ForwardSignal;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaction(signal, &forward, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Launcher launcher(options);
    if (!launcher.Start())
        return 1;
    std::cout << launcher.ReadyLine() << std::endl;
    launcher.Run();
    return 0;
}
