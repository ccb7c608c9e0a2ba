#pragma once

#include "app/Unit1.h"
#include "tests/support/SimulatedRadio.h"
#include "tests/ui/mainwindow/PanelTestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace tarvex::test {

// Power buttons spread from 5 to 100 W, as a settings-file section.
inline const std::string ButtonWattages =
    "[PowerButtons]\nPButton1=5\nPButton2=10\nPButton3=20\nPButton4=40\n"
    "PButton5=60\nPButton6=80\nPButton7=100\n";

// The program's main window on a real display, linked through a real rigctld to the simulated radio, with
// a settings file of its own. Without a display the test program starts one of its own.
class LivePanelTest : public ::testing::Test {
protected:
    // Error boxes are answered once they have been open for boxReaction.
    explicit LivePanelTest(std::chrono::milliseconds boxReaction = std::chrono::milliseconds(0))
        : boxes(boxReaction) {}

    std::optional<SimulatedRadio> radio;
    TempSettingsFile settingsFile;
    MessageBoxWatcher boxes;
    std::unique_ptr<TForm1> form;

    void SetUp() override;
    // Starts the panel with these settings besides the rig link's, shown, and waits until the link carried
    // the first readout and power reading.
    void Start(const std::string& settings = "");
    // Starts the panel with these settings besides the rig link's, polling every pollMs, and waits until it
    // is shown.
    void Open(const std::string& settings, int pollMs);
    // Closes the window and runs its shutdown.
    void Finish();

    template <typename Control> Control& Get(const char* name) { return Find<Control>(*form, name); }
    QString Text(const char* label);
};

} // namespace tarvex::test
