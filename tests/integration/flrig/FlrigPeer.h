#pragma once

#include "tests/support/Files.h"
#include "tests/support/VirtualDisplay.h"

#include <memory>
#include <string>
#include <sys/types.h>

namespace tarvex::test {

// Debian's flrig driving a radio as an FT-991A on a serial device, with a home, a settings folder and a
// display of its own, its XML-RPC server on a free port. Nothing is left running when the test program
// ends, however it ends.
class FlrigPeer {
public:
    // Starts the display and writes flrig's settings; raises std::runtime_error when that fails.
    explicit FlrigPeer(const std::string& serialDevice);
    ~FlrigPeer();
    FlrigPeer(const FlrigPeer&) = delete;
    FlrigPeer& operator=(const FlrigPeer&) = delete;

    // Starts flrig and waits until it takes XML-RPC calls (about 15 s after its start); raises
    // std::runtime_error with the end of its output when it does not.
    void Start();
    // Ends flrig at once, as a crash would.
    void Kill();

    int Port() const { return port_; }

private:
    void Stop(pid_t& process);

    TemporaryFolder folder_{"tarvex-flrig-"};
    std::string dir_ = folder_.Path().string();
    std::unique_ptr<VirtualDisplay> display_;
    int port_ = 0;
    pid_t flrig_ = -1;
};

} // namespace tarvex::test
