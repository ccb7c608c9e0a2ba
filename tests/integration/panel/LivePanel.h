#pragma once

#include "app/Unit1.h"
#include "tests/support/PanelFixture.h"
#include "tests/support/SimulatedRadio.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace tarvex::test {

// The program's main window on a real display, linked through a real rigctld to the simulated radio, with
// a settings file of its own. Without a display the test program starts one of its own.
class LivePanelTest : public PanelTest {
protected:
    // Error boxes are answered once they have been open for boxReaction.
    explicit LivePanelTest(std::chrono::milliseconds boxReaction = std::chrono::milliseconds(0))
        : PanelTest(boxReaction) {}

    std::optional<SimulatedRadio> radio;

    void SetUp() override;
    // Starts the panel with these settings besides the rig link's, shown, and waits until the link carried
    // the first readout and power reading.
    void Start(const std::string& settings = "");
    // Starts the panel with these settings besides the rig link's, polling every pollMs, and waits until it
    // is shown.
    void Open(const std::string& settings, int pollMs);
};

} // namespace tarvex::test
