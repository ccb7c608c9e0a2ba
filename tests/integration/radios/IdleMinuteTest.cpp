// A minute of idle polling on every radio at once, in both power modes: what an operator leaves running all
// day must never set anything at the radio, and must stay on its one rigctld connection.

#include "app/Unit1.h"
#include "tests/integration/radios/CatSets.h"
#include "tests/support/SimulatedRadio.h"
#include "tests/ui/mainwindow/PanelTestSupport.h"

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
    const char* radio;
    bool (*sets)(const std::string& command);
    // The power settings the rig setup gives this radio for the mode.
    const char* powerSettings;
    // The VFO the radio receives on.
    char inUse = 'A';
};

const IdleCase Cases[] = {
    {"ft991", TextCatSets, "Mode=cat\nSetHeader=EX048\nGetHeader=EX048\nTerminator=;\nStrLen=9\n"},
    {"ft991", TextCatSets, "Mode=server\n"},
    {"ic7300", CivSets, "Mode=server\n"},
    {"ts590sg", TextCatSets, "Mode=cat\nSetHeader=PC\nGetHeader=PC\nTerminator=;\nStrLen=6\n"},
    {"ts590sg", TextCatSets, "Mode=server\n"},
    {"ftdx101d", TextCatSets, "Mode=cat\nSetHeader=PC\nGetHeader=PC\nTerminator=;\nStrLen=6\n"},
    {"ftdx101d", TextCatSets, "Mode=server\n"},
    // rigctld reads VFO A's mode by selecting A at radios that cannot be asked about a VFO not in use.
    {"ts590sg", TextCatSets, "Mode=cat\nSetHeader=PC\nGetHeader=PC\nTerminator=;\nStrLen=6\n", 'B'},
};

SimulatedRadio::Options OnRadio(const char* name) {
    SimulatedRadio::Options options;
    options.radio = name;
    return options;
}

// One radio behind its rigctld and the panel on it.
struct IdlePanel {
    explicit IdlePanel(const IdleCase& idle) : what(idle), radio(OnRadio(idle.radio)) {
        radio.SelectVfo(idle.inUse);
        const RigLinkSettings link = radio.LinkSettings(250);
        settingsFile.Write("[RigLink]\nServer=rigctld\nHost=" + link.Host + "\nPort=" +
                           std::to_string(link.Port) + "\nPollMs=250\n[PowerCMD]\n" + idle.powerSettings);
        form = std::make_unique<TForm1>(TForm1Dependencies{settingsFile.Path()});
        form->show();
    }

    std::string Name() const {
        return std::string(what.radio) + ", VFO " + what.inUse +
               (std::string(what.powerSettings).starts_with("Mode=server") ? " (server's power control)"
                                                                           : " (raw CAT power)");
    }
    std::string Hint() { return Find<QProgressBar>(*form, "ProgressBar1").toolTip().toStdString(); }
    std::size_t Count(const std::string& command) const {
        const std::vector<std::string> trace = radio.TraceCommands();
        return static_cast<std::size_t>(std::count(trace.begin(), trace.end(), command));
    }

    const IdleCase& what;
    SimulatedRadio radio;
    TempSettingsFile settingsFile;
    std::unique_ptr<TForm1> form;
    std::size_t started = 0;
};

TEST(IdleMinuteTest, AMinuteOfPollingSetsNothingOnAnyRadioAndStaysOnOneConnection) {
    MessageBoxWatcher boxes;
    std::vector<std::unique_ptr<IdlePanel>> panels;
    for (const IdleCase& idle : Cases)
        panels.push_back(std::make_unique<IdlePanel>(idle));
    // From the first readout on: what rigctld sends while it opens the radio is its own.
    for (auto& panel : panels)
        ASSERT_TRUE(
            WaitUntil([&] { return Find<QLabel>(*panel->form, "Label2").text() != "2F.req.nA"; }, 20s))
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
