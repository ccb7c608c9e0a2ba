#pragma once

#include <QProcess>
#include <string>

namespace tarvex::test {

// tools/linkdelay between the rig link and rigctld: a slow network on this machine. Stopped with the object.
class DelayRelay {
public:
    struct Options {
        int delayMs = 0;   // one way
        int byteGapMs = 0; // each byte on its own, this far apart
    };

    // Raises std::runtime_error when the relay does not start.
    DelayRelay(int targetPort, Options options);
    ~DelayRelay();
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;

    int Port() const { return port_; }
    // "hold", "hold MS", "release", "delay MS"; raises unless the relay answers "ok".
    void Command(const std::string& line);

private:
    QProcess process_;
    int port_ = 0;
};

} // namespace tarvex::test
