#pragma once

#include <sys/types.h>

namespace tarvex::test {

// An Xvfb server of the test program's own, on the first free display number, named in DISPLAY while it
// lives: tests that need a real X display run where there is none (a CI runner, a plain ctest over ssh).
class VirtualDisplay {
public:
    // Raises std::runtime_error when Xvfb does not come up.
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

private:
    void Stop();

    pid_t server_ = -1;
};

} // namespace tarvex::test
