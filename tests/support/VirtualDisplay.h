#pragma once

#include <string>
#include <sys/types.h>

namespace tarvex::test {

// An Xvfb server of the test program's own, on a display number it picks itself: tests that need a real X
// display run where there is none (a CI runner, a plain ctest over ssh), and side by side.
class VirtualDisplay {
public:
    // Raises std::runtime_error when Xvfb does not come up.
    explicit VirtualDisplay(const std::string& size = "1280x1024");
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", for DISPLAY.
    const std::string& Name() const { return name_; }

private:
    void Stop();

    pid_t server_ = -1;
    std::string name_;
};

} // namespace tarvex::test
