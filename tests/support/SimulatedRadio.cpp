#include "tests/support/SimulatedRadio.h"

#include "tests/support/Descriptors.h"
#include "tests/support/LocalPorts.h"
#include "tools/catsim/CatTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace tarvex::test {

namespace {

constexpr int StartTimeoutMs = 20000;

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("simulated radio: " + what);
}

// Tests registered for one Hamlib release (TARVEX_HAMLIB_VERSION) have its rigctld first on their PATH; a
// run against another one must not pass for that release.
void CheckRigctldVersion() {
    static bool checked = false;
    const char* wanted = std::getenv("TARVEX_HAMLIB_VERSION");
    if (checked || wanted == nullptr)
        return;
    FILE* said = popen("rigctld --version 2>&1", "r");
    if (said == nullptr)
        Fail("cannot run rigctld --version");
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, said) != nullptr)
        text += buffer;
    pclose(said);
    if (text.find(std::string("Hamlib ") + wanted) == std::string::npos)
        Fail(std::string("the rigctld on PATH is not Hamlib ") + wanted + ": \"" + text + "\"");
    checked = true;
}

// Reads up to a line break from fd into pending and returns the line, or raises after timeoutMs.
std::string ReadLine(int fd, std::string& pending, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pending.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        pollfd fds{fd, POLLIN, 0};
        if (left <= 0 || poll(&fds, 1, static_cast<int>(left)) <= 0)
            Fail("no answer within " + std::to_string(timeoutMs) + " ms");
        char buffer[256];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0)
            Fail("the other end closed");
        pending.append(buffer, static_cast<std::size_t>(count));
    }
    const std::size_t lineEnd = pending.find('\n');
    std::string line = pending.substr(0, lineEnd);
    pending.erase(0, lineEnd + 1);
    return line;
}

} // namespace

SimulatedRadio::SimulatedRadio(Options options) {
    CheckRigctldVersion();
    // A port found free can be taken by someone else before rigctld binds it; then try another.
    for (int attempt = 1;; ++attempt) {
        try {
            Launch(options);
            return;
        } catch (const std::runtime_error&) {
            if (attempt == 3)
                throw;
        }
    }
}

void SimulatedRadio::Launch(const Options& options) {
    port_ = FreePort();
    pendingOutput_.clear();
    folder_.emplace("tarvex-sim-");
    dir_ = folder_->Path().string();

    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        Fail("cannot create pipes");
    std::vector<std::string> arguments{TARVEX_SIMRADIO_PATH, "--port", std::to_string(port_), "--dir", dir_,
                                       "--commands"};
    if (!options.radio.empty())
        arguments.insert(arguments.end(), {"--radio", options.radio});
    if (options.vfoArguments)
        arguments.emplace_back("--vfo");
    if (options.rigctldDefaults)
        arguments.emplace_back("--defaults");
    if (!options.rigctldOptions.empty()) {
        arguments.emplace_back("--");
        arguments.insert(arguments.end(), options.rigctldOptions.begin(), options.rigctldOptions.end());
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    launcher_ = fork();
    if (launcher_ == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    launcherInput_ = input[1];
    launcherOutput_ = output[0];
    try {
        if (launcher_ < 0)
            Fail("cannot start " + arguments.front());
        const std::string ready = ReadLauncherLine(StartTimeoutMs);
        if (ready.rfind("ready ", 0) != 0)
            Fail("launcher said \"" + ready + "\"");
    } catch (...) {
        Shutdown();
        throw;
    }
}

SimulatedRadio::~SimulatedRadio() {
    Shutdown();
}

void SimulatedRadio::Shutdown() {
    control_.reset();
    // The end of its input stops the launcher, which stops rigctld and catsim before it ends.
    close(std::exchange(launcherInput_, -1));
    close(std::exchange(launcherOutput_, -1));
    if (launcher_ > 0) {
        bool ended = false;
        for (int i = 0; i < 1000 && !ended; ++i) {
            ended = waitpid(launcher_, nullptr, WNOHANG) == launcher_;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            kill(launcher_, SIGKILL);
            waitpid(launcher_, nullptr, 0);
        }
        launcher_ = -1;
    }
    folder_.reset();
}

RigLinkSettings SimulatedRadio::LinkSettings(int pollMs) const {
    RigLinkSettings settings;
    settings.Server = "rigctld";
    settings.Host = "127.0.0.1";
    settings.Port = port_;
    settings.PollMs = pollMs;
    return settings;
}

void SimulatedRadio::Dial(char vfo, int hz) {
    ControlOk("dial " + std::string(1, vfo) + " " + std::to_string(hz));
}
void SimulatedRadio::SelectVfo(char vfo) {
    ControlOk("vfo " + std::string(1, vfo));
}
void SimulatedRadio::SetMode(char vfo, char mode) {
    ControlOk("mode " + std::string(1, vfo) + " " + std::string(1, mode));
}
void SimulatedRadio::SetSplit(bool on) {
    ControlOk(on ? "split on" : "split off");
}
void SimulatedRadio::SetPower(int watts) {
    ControlOk("power " + std::to_string(watts));
}
void SimulatedRadio::SetSilent(bool silent) {
    ControlOk(silent ? "silent on" : "silent off");
}
void SimulatedRadio::SetReplyDelay(int milliseconds) {
    ControlOk("slow " + std::to_string(milliseconds));
}

void SimulatedRadio::Refuse(const std::string& command) {
    ControlOk("refuse " + command);
}

void SimulatedRadio::Ignore(const std::string& command) {
    ControlOk("ignore " + command);
}

std::string SimulatedRadio::State() {
    return Control("state");
}

std::string SimulatedRadio::StateValue(const std::string& key) {
    const std::string state = " " + State() + " ";
    const std::size_t start = state.find(" " + key + "=");
    if (start == std::string::npos)
        Fail("no " + key + " in \"" + state + "\"");
    const std::size_t valueStart = start + key.size() + 2;
    return state.substr(valueStart, state.find(' ', valueStart) - valueStart);
}

std::vector<std::string> SimulatedRadio::TraceCommands() const {
    std::vector<std::string> commands;
    for (catsim::TracedCommand& traced : catsim::ReadCatTrace(dir_ + "/trace.log"))
        commands.push_back(std::move(traced.command));
    return commands;
}

void SimulatedRadio::KillRigctld() {
    if (LauncherCommand("kill-rigctld") != "ok")
        Fail("rigctld could not be killed");
}

void SimulatedRadio::StartRigctld() {
    const std::string answer = LauncherCommand("start-rigctld");
    if (answer.rfind("ready ", 0) != 0)
        Fail("rigctld did not restart: " + answer);
}

void SimulatedRadio::KillRadio() {
    control_.reset();
    if (LauncherCommand("kill-catsim") != "ok")
        Fail("catsim could not be killed");
}

void SimulatedRadio::StartRadio() {
    const std::string answer = LauncherCommand("start-catsim");
    if (answer != "ok")
        Fail("catsim did not restart: " + answer);
}

std::string SimulatedRadio::Control(const std::string& line) {
    if (!control_)
        control_.emplace(dir_ + "/control.sock");
    try {
        return control_->Send(line);
    } catch (const std::runtime_error& error) {
        // catsim answers a refused command with "error: ..."; the caller reports what it asked for.
        control_.reset();
        Fail(error.what());
    }
}

void SimulatedRadio::ControlOk(const std::string& line) {
    const std::string answer = Control(line);
    if (answer != "ok")
        Fail("catsim refused \"" + line + "\": " + answer);
}

std::string SimulatedRadio::LauncherCommand(const std::string& line) {
    WriteAll(launcherInput_, line + "\n");
    return ReadLauncherLine(StartTimeoutMs);
}

std::string SimulatedRadio::ReadLauncherLine(int timeoutMs) {
    return ReadLine(launcherOutput_, pendingOutput_, timeoutMs);
}

} // namespace tarvex::test
