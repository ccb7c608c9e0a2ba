// A minute of idle polling on every radio at once, in both power modes: what an operator leaves running all
// day must never set anything at the radio, and must stay on its one rigctld connection.

#include "app/Unit1.h"
#include "tests/integration/radios/CatSets.h"
#include "tests/support/PanelFixture.h"
#include "tests/support/SimulatedRadio.h"
#include "tests/support/TestRadios.h"

#include <QProgressBar>
#include <QTest>
#include <algorithm>
#include <gmock/gmock.h>
#include <memory>
#include <string>
#include <vector>

namespace tarvex::test {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;

struct IdleCase {
    TestRadio radio;
    bool (*sets)(const std::string& command);
    // The panel reads and sets the power with the radio's raw CAT command, else through the server's own
    // power control.
    bool rawCatPower;
    // The VFO the radio receives on.
    char inUse = 'A';
};

const IdleCase Cases[] = {
    {Ft991, TextCatSets, true},
    {Ft991, TextCatSets, false},
    {Ic7300, CivSets, false},
    {Ts590sg, TextCatSets, true},
    {Ts590sg, TextCatSets, false},
    {Ftdx101d, TextCatSets, true},
    {Ftdx101d, TextCatSets, false},
    // rigctld reads VFO A's mode by selecting A at radios that cannot be asked about a VFO not in use.
    {Ts590sg, TextCatSets, true, 'B'},
};

// One radio behind its rigctld and the panel on it.
struct IdlePanel {
    explicit IdlePanel(const IdleCase& idle) : what(idle), radio(idle.radio.Simulated()) {
        radio.SelectVfo(idle.inUse);
        const RigLinkSettings link = radio.LinkSettings(250);
        window.settingsFile.Write(
            "[RigLink]\nServer=rigctld\nHost=" + link.Host + "\nPort=" + std::to_string(link.Port) +
            "\nPollMs=250\n[PowerCMD]\n" +
            (idle.rawCatPower ? "Mode=cat\n" + idle.radio.RawCatPowerKeys() : "Mode=server\n"));
        window.Build();
        window.form->show();
    }

    std::string Name() const {
        return std::string(what.radio.catsimName) + ", VFO " + what.inUse +
               (what.rawCatPower ? " (raw CAT power)" : " (server's power control)");
    }
    std::string Hint() { return window.Get<QProgressBar>("ProgressBar1").toolTip().toStdString(); }
    std::size_t Count(const std::string& command) const {
        const std::vector<std::string> trace = radio.TraceCommands();
        return static_cast<std::size_t>(std::count(trace.begin(), trace.end(), command));
    }

    const IdleCase& what;
    SimulatedRadio radio;
    // After the radio: the window goes first.
    PanelWindow window;
    std::size_t started = 0;
};

TEST(IdleMinuteTest, AMinuteOfPollingSetsNothingOnAnyRadioAndStaysOnOneConnection) {
    MessageBoxWatcher boxes;
    std::vector<std::unique_ptr<IdlePanel>> panels;
    for (const IdleCase& idle : Cases)
        panels.push_back(std::make_unique<IdlePanel>(idle));
    // From the first readout on: what rigctld sends while it opens the radio is its own.
    for (auto& panel : panels)
        ASSERT_TRUE(WaitUntil([&] { return panel->window.Text("Label2") != "2F.req.nA"; }, 20s))
            << panel->Name();
    QTest::qWait(1000);
    // rigctld asks the FT-991 whether it is on (PS;) before the first command of each new client.
    const std::size_t connections = panels[0]->Count("PS;");
    const std::size_t powerReads = panels[0]->Count("EX048;");
    for (auto& panel : panels)
        panel->started = panel->radio.TraceCommands().size();

    QTest::qWait(60000);

    for (auto& panel : panels) {
        SCOPED_TRACE(panel->Name());
        std::vector<std::string> sets = panel->radio.TraceCommands();
        sets.erase(sets.begin(), sets.begin() + static_cast<std::ptrdiff_t>(panel->started));
        std::erase_if(sets, [&](const std::string& command) { return !panel->what.sets(command); });
        EXPECT_THAT(sets, IsEmpty()) << "the poll set something at the radio";
        EXPECT_THAT(panel->Hint(), ::testing::Not(::testing::HasSubstr("link is down")));
    }
    // Every two seconds, on the one connection.
    EXPECT_GE(panels[0]->Count("EX048;") - powerReads, 28U);
    EXPECT_EQ(panels[0]->Count("PS;"), connections) << "the panel connected again";
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

} // namespace
} // namespace tarvex::test
