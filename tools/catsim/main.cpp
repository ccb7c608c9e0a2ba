// catsim: a simulated radio on a pseudo-terminal, for rigctld with the radio's Hamlib model.
//
//   catsim [--radio ft991|ic7300|ts590sg|ftdx101d] [--refuse COMMAND]... [--ignore COMMAND]...
//          --link PATH --control SOCKET --trace FILE
//
// The radio is an FT-991 unless --radio names another. PATH becomes a symbolic link to the terminal rigctld
// opens. SOCKET is a Unix stream socket taking one text command per line (see Radio::HandleControl, plus
// "silent on|off", "slow MS", "refuse COMMAND|none" and "ignore COMMAND|none"); each gets one reply line.
// A refused COMMAND is answered as the radio answers a command it cannot carry out now, an ignored one not at
// all: the gaps of real radios, whose firmware lacks a command or leaves it unanswered. COMMAND is written as
// in the trace without its terminator ("MD0", "FB"); "none" clears the list. FILE receives one timestamped
// line per CAT command received (see CatTrace.h). Ends cleanly on SIGTERM or SIGINT.

#include "tools/catsim/CatTrace.h"
#include "tools/catsim/Ft991Radio.h"
#include "tools/catsim/Ftdx101dRadio.h"
#include "tools/catsim/Ic7300Radio.h"
#include "tools/catsim/RadioModels.h"
#include "tools/catsim/Ts590sgRadio.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <memory>
#include <poll.h>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using tarvex::catsim::Radio;

// The one thing the signal handler touches; Run tests it before each turn.
volatile std::sig_atomic_t stopRequested = 0;

// Setting a flag is all that is done here, since little else is allowed in a signal handler. The
// signal also interrupts poll, so Run notices the flag without waiting for input.
void RequestStop(int) {
    stopRequested = 1;
}

// Prints the text for errno, so errno must still be the one the failed call left. Exiting here
// skips the unlinking at the end of main.
[[noreturn]] void Fail(const std::string& what) {
    std::cerr << "catsim: " << what << ": " << std::strerror(errno) << "\n";
    std::exit(1);
}

struct Options {
    std::string radio{tarvex::catsim::DefaultRadio};
    std::string link;
    std::string control;
    std::string trace;
    std::set<std::string> refused;
    std::set<std::string> ignored;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--radio")
            options.radio = argv[i + 1];
        else if (name == "--link")
            options.link = argv[i + 1];
        else if (name == "--control")
            options.control = argv[i + 1];
        else if (name == "--trace")
            options.trace = argv[i + 1];
        else if (name == "--refuse")
            options.refused.insert(argv[i + 1]);
        else if (name == "--ignore")
            options.ignored.insert(argv[i + 1]);
    }
    if (options.link.empty() || options.control.empty() || options.trace.empty() ||
        !tarvex::catsim::FindRadioModel(options.radio)) {
        std::cerr << "usage: catsim [--radio ft991|ic7300|ts590sg|ftdx101d] [--refuse COMMAND]... "
                     "[--ignore COMMAND]... --link PATH --control SOCKET --trace FILE\n";
        std::exit(2);
    }
    return options;
}

// Any other name gives an FT-991. ParseOptions lets through every name in the model table, so a
// model added there needs a branch here too.
std::unique_ptr<Radio> MakeRadio(const std::string& name) {
    if (name == "ic7300")
        return std::make_unique<tarvex::catsim::Ic7300Radio>();
    if (name == "ts590sg")
        return std::make_unique<tarvex::catsim::Ts590sgRadio>();
    if (name == "ftdx101d")
        return std::make_unique<tarvex::catsim::Ftdx101dRadio>();
    return std::make_unique<tarvex::catsim::Ft991Radio>();
}

// The radio end of a pseudo-terminal. The simulator keeps the terminal end open itself so that rigctld
// closing and reopening it never makes the radio end fail.
struct Terminal {
    int radio = -1;
    int keepOpen = -1;
    std::string path;
};

Terminal OpenTerminal() {
    Terminal terminal;
    terminal.radio = posix_openpt(O_RDWR | O_NOCTTY);
    // The terminal end can be opened only after grantpt and unlockpt have succeeded.
    if (terminal.radio < 0 || grantpt(terminal.radio) != 0 || unlockpt(terminal.radio) != 0)
        Fail("cannot create a pseudo-terminal");
    terminal.path = ptsname(terminal.radio);
    terminal.keepOpen = open(terminal.path.c_str(), O_RDWR | O_NOCTTY);
    if (terminal.keepOpen < 0)
        Fail("cannot open " + terminal.path);
    // Raw mode stops the terminal from echoing, translating bytes or holding input back until a
    // newline, which CAT commands ending in ';' never send.
    termios settings{};
    tcgetattr(terminal.keepOpen, &settings);
    cfmakeraw(&settings);
    tcsetattr(terminal.keepOpen, TCSANOW, &settings);
    return terminal;
}

int ListenOn(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The closing zero byte must fit as well, so a path exactly as long as sun_path is already too
    // long.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        Fail("control socket path " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // A socket file left by an earlier run would make bind fail.
    unlink(path.c_str());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 8) != 0)
        Fail("cannot listen on " + path);
    return listener;
}

// A lost write would leave the other side waiting for an answer that never comes: stop and say why.
void WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    // write may take only part of the bytes, so the loop goes on from where it stopped.
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail("write failed");
        done += static_cast<std::size_t>(written);
    }
}

class Simulator {
public:
    explicit Simulator(const Options& options)
        : radio_(MakeRadio(options.radio)), trace_(options.trace, std::ios::app), refused_(options.refused),
          ignored_(options.ignored) {
        if (!trace_)
            Fail("cannot open trace file " + options.trace);
        terminal_ = OpenTerminal();
        unlink(options.link.c_str());
        if (symlink(terminal_.path.c_str(), options.link.c_str()) != 0)
            Fail("cannot link " + options.link);
        listener_ = ListenOn(options.control);
        std::cout << "catsim ready on " << terminal_.path << std::endl;
    }

    void Run() {
        while (!stopRequested) {
            // Entry 0 is the radio, entry 1 the listener, and entry i + 2 is client i. The list is
            // rebuilt each turn because clients come and go.
            std::vector<pollfd> fds{{terminal_.radio, POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const Client& client : clients_)
                fds.push_back({client.fd, POLLIN, 0});
            // After a signal the revents are still zero, so the rest of the turn reads nothing and
            // the loop condition sees the stop request.
            if (poll(fds.data(), fds.size(), MillisecondsToNextReply()) < 0 && errno != EINTR)
                Fail("poll");
            SendDueReplies();
            if (fds[0].revents & POLLIN)
                ReadFromRig();
            if (fds[1].revents & POLLIN)
                Accept();
            // Goes backwards because ReadFromClient may erase its client, which shifts only the
            // later ones. With three clients i runs 4, 3, 2. A client accepted just above sits at
            // the end of clients_ and is first polled next turn.
            for (std::size_t i = fds.size(); i-- > 2;)
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                    ReadFromClient(i - 2);
        }
    }

private:
    struct Client {
        int fd;
        std::string pending;
    };
    struct Reply {
        Clock::time_point due;
        std::string bytes;
    };

    // The poll timeout: -1 waits without limit when nothing is queued. The front reply is the
    // earliest because ReadFromRig keeps the due times in order. The cast drops fractions, so 2.7
    // ms becomes 2 and the added 1 makes it 3; otherwise poll would wake early and spin.
    int MillisecondsToNextReply() const {
        if (replies_.empty())
            return -1;
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(replies_.front().due - Clock::now())
                .count();
        return static_cast<int>(std::max<long long>(0, wait + 1));
    }

    void SendDueReplies() {
        while (!replies_.empty() && replies_.front().due <= Clock::now()) {
            WriteAll(terminal_.radio, replies_.front().bytes);
            replies_.pop_front();
        }
    }

    void ReadFromRig() {
        char buffer[512];
        const ssize_t count = read(terminal_.radio, buffer, sizeof buffer);
        if (count <= 0)
            return;
        for (ssize_t i = 0; i < count; ++i) {
            if (buffer[i] != radio_->Terminator()) {
                command_ += buffer[i];
                continue;
            }
            const bool binary = radio_->BinaryCat();
            tarvex::catsim::WriteCatTrace(trace_, command_ + radio_->Terminator(), binary);
            const std::string printable = tarvex::catsim::PrintableCat(command_, binary);
            if (!silent_ && !ignored_.contains(printable)) {
                std::string reply =
                    refused_.contains(printable) ? radio_->Refusal(command_) : radio_->HandleCat(command_);
                if (!reply.empty()) {
                    // Replies leave in order even when the delay changes between them.
                    Clock::time_point due = Clock::now() + replyDelay_;
                    if (!replies_.empty())
                        due = std::max(due, replies_.back().due);
                    replies_.push_back({due, std::move(reply)});
                }
            }
            command_.clear();
        }
    }

    void Accept() {
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            clients_.push_back({fd, {}});
    }

    void ReadFromClient(std::size_t index) {
        Client& client = clients_[index];
        char buffer[512];
        const ssize_t count = read(client.fd, buffer, sizeof buffer);
        // The client closed or failed, and an unfinished line is dropped with it. The erase ends
        // the life of the client reference, so nothing may use it afterwards.
        if (count <= 0) {
            close(client.fd);
            clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
            return;
        }
        client.pending.append(buffer, static_cast<std::size_t>(count));
        // Answers each complete line in turn and keeps the rest in pending until its newline
        // arrives.
        for (std::size_t end; (end = client.pending.find('\n')) != std::string::npos;) {
            const std::string line = client.pending.substr(0, end);
            client.pending.erase(0, end + 1);
            WriteAll(client.fd, Control(line) + "\n");
        }
    }

    std::string Control(const std::string& line) {
        if (line == "silent on" || line == "silent off") {
            silent_ = line == "silent on";
            return "ok";
        }
        if (line.rfind("refuse ", 0) == 0)
            return ListCommand(refused_, line.substr(7));
        if (line.rfind("ignore ", 0) == 0)
            return ListCommand(ignored_, line.substr(7));
        if (line.rfind("slow ", 0) == 0) {
            char* end = nullptr;
            const long milliseconds = std::strtol(line.c_str() + 5, &end, 10);
            if (end == line.c_str() + 5 || *end != '\0' || milliseconds < 0 || milliseconds > 600000)
                return "error: usage: slow MILLISECONDS";
            replyDelay_ = std::chrono::milliseconds(milliseconds);
            return "ok";
        }
        return radio_->HandleControl(line);
    }

    static std::string ListCommand(std::set<std::string>& commands, const std::string& command) {
        if (command == "none")
            commands.clear();
        else if (command.empty())
            return "error: usage: refuse|ignore COMMAND|none";
        else
            commands.insert(command);
        return "ok";
    }

    std::unique_ptr<Radio> radio_;
    std::ofstream trace_;
    Terminal terminal_;
    int listener_ = -1;
    std::vector<Client> clients_;
    std::string command_;
    std::deque<Reply> replies_;
    bool silent_ = false;
    // Commands as they appear in the trace without their terminator.
    std::set<std::string> refused_;
    std::set<std::string> ignored_;
    std::chrono::milliseconds replyDelay_{0};
};

} // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    struct sigaction stop {};
    stop.sa_handler = RequestStop;
    // Installed before the simulator creates its link and socket, so a stop during the set-up
    // still ends in the clean-up below.
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    // A write to a closed peer then returns an error that WriteAll can report, instead of killing
    // the process without a word.
    std::signal(SIGPIPE, SIG_IGN);

    {
        Simulator simulator(options);
        simulator.Run();
    }
    // Reached only when Run ends on a stop request. After any other end the link and socket may
    // stay behind, and the next start removes them.
    unlink(options.link.c_str());
    unlink(options.control.c_str());
    return 0;
}
