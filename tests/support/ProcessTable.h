#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tarvex::test {

struct LiveProcess {
    pid_t pid;
    std::vector<std::string> arguments; // the command line, argument by argument
};

// The processes running now, read from /proc; one that ends while it is being read is left out.
std::vector<LiveProcess> LiveProcesses();

// The rigctld processes whose command line has --port=PORT (the form the program uses), whoever started
// them.
std::vector<pid_t> RigctldsOnPort(int port);

} // namespace tarvex::test
