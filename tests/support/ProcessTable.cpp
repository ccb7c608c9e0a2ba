#include "tests/support/ProcessTable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarvex::test {

namespace fs = std::filesystem;

std::vector<LiveProcess> LiveProcesses() {
    std::vector<LiveProcess> processes;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Streaming the buffer turns a read error of a process that just ended into an empty text instead
        // of an exception.
        std::ifstream file(it->path() / "cmdline", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        LiveProcess process{static_cast<pid_t>(std::stoi(name)), {}};
        for (std::string argument; std::getline(text, argument, '\0');)
            process.arguments.push_back(argument);
        if (!process.arguments.empty())
            processes.push_back(std::move(process));
    }
    return processes;
}

std::vector<pid_t> RigctldsOnPort(int port) {
    std::vector<pid_t> found;
    const std::string portArgument = "--port=" + std::to_string(port);
    for (const LiveProcess& process : LiveProcesses()) {
        const auto& arguments = process.arguments;
        if (fs::path(arguments[0]).filename() == "rigctld" &&
            std::find(arguments.begin(), arguments.end(), portArgument) != arguments.end())
            found.push_back(process.pid);
    }
    return found;
}

} // namespace tarvex::test
