#include "tests/support/ProcessTable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tarvex::test {

namespace fs = std::filesystem;

std::vector<pid_t> RigctldsOnPort(int port) {
    std::vector<pid_t> found;
    const std::string portArgument = "--port=" + std::to_string(port);
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(it->path() / "cmdline");
        std::stringstream text;
        text << file.rdbuf();
        std::vector<std::string> arguments;
        for (std::string argument; std::getline(text, argument, '\0');)
            arguments.push_back(argument);
        if (!arguments.empty() && fs::path(arguments[0]).filename() == "rigctld" &&
            std::find(arguments.begin(), arguments.end(), portArgument) != arguments.end())
            found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

} // namespace tarvex::test
