#pragma once

#include <sys/types.h>
#include <vector>

namespace tarvex::test {

// The rigctld processes whose command line has --port=PORT (the form the program uses), whoever started
// them, read from /proc.
std::vector<pid_t> RigctldsOnPort(int port);

} // namespace tarvex::test
