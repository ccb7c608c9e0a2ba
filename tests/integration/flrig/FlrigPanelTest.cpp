// The whole panel on a real display beside Debian's flrig, which drives the simulated radio as an FT-991A:
// what an operator who runs flrig as the rig server sees and does.

#include "app/Unit1.h"
#include "panel/Readout.h"
#include "rig/flrig/FlrigLink.h"
#include "tests/integration/flrig/FlrigPeer.h"
#include "tests/support/NeighbourClients.h"
#include "tests/support/PanelFixture.h"
#include "tests/support/SimulatedRadio.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <gmock/gmock.h>
#include <memory>
#include <regex>
#include <stdexcept>

namespace tarvex::test {
namespace {

using ::testing::IsEmpty;
using ::testing::StartsWith;

class FlrigPanelTest : public PanelTest {
protected:
    // One radio and one flrig for all cases: flrig takes about 15 s to start.
    static void SetUpTestSuite() {
        radio = std::make_unique<SimulatedRadio>();
        // flrig opens the radio's terminal itself; rigctld must let go of it.
        radio->KillRigctld();
        flrig = std::make_unique<FlrigPeer>(radio->Directory() + "/radio.pty");
        flrig->Start();
    }
    static void TearDownTestSuite() {
        flrig.reset();
        radio.reset();
    }

    // Both VFOs on 14.074 MHz, split off, VFO A in use; flrig has seen it.
    void SetUp() override {
        ASSERT_TRUE(radio && flrig) << "the radio or flrig did not start";
        radio->Dial('A', 14074000);
        radio->Dial('B', 14074000);
        radio->SetSplit(false);
        radio->SetPower(50);
        // flrig carries a selection out late: the cases start once it has.
        Ask("rig.set_AB", {"A"});
        ASSERT_TRUE(WaitUntil([&] {
            return Ask("rig.get_AB") == XmlRpcValue("A") && Ask("rig.get_vfo") == XmlRpcValue("14074000");
        }));
    }

    void TearDown() override {
        if (form)
            Finish();
    }

    // A call to flrig beside the panel, as another of its clients.
    static XmlRpcValue Ask(const std::string& method, const XmlRpcValue::Array& params = {}) {
        FlrigLink link;
        link.SetAddress("127.0.0.1", flrig->Port());
        const auto answer = link.CallAndWait(method, params, FlrigLink::CallLimitMs);
        if (!answer)
            throw std::runtime_error(method + ": " + link.Problem().toStdString());
        return *answer;
    }

    // The panel pointed at flrig with the poll interval operators run, shown; waits for the first readout
    // and power reading.
    void Start(const std::string& powerCommands = "") {
        settingsFile.Write("[RigLink]\nServer=flrig\nHost=127.0.0.1\nPort=" + std::to_string(flrig->Port()) +
                           "\n" + ButtonWattages + powerCommands);
        ASSERT_NO_FATAL_FAILURE(BuildShown());
        ASSERT_TRUE(WaitUntil([&] { return Bar().toolTip().endsWith(" W"); })) << "no power reading";
        ASSERT_TRUE(WaitUntil([&] { return Text("Label2") == "14.074.00"; })) << Text("Label2").toStdString();
    }

    QProgressBar& Bar() { return Get<QProgressBar>("ProgressBar1"); }
    bool Dimmed() { return Get<QLabel>("Label2").graphicsEffect() != nullptr; }
    bool Shows(const char* label, const std::string& hz) {
        return Text(label) == QString::fromStdString(FormatFrequency(std::stoi(hz)));
    }
    bool Receives(const char* tag) { return TextColour(Get<QLabel>(tag)) == QColor(0x00FF00); }

    // The frequency, VFO, split and mode writes that reached the radio, in order; flrig swaps the VFOs with
    // SV to set VFO B's mode.
    static std::vector<std::string> CatWrites() {
        static const std::regex write("(FA|FB)[0-9]{9};|FT[0-3];|MD0[0-9A-F];|SV;|VS[01];");
        std::vector<std::string> writes;
        for (const std::string& command : radio->TraceCommands())
            if (std::regex_match(command, write))
                writes.push_back(command);
        return writes;
    }
    static std::vector<std::string> WritesSince(std::size_t count) {
        const auto all = CatWrites();
        return {all.begin() + static_cast<long>(count), all.end()};
    }

    static inline std::unique_ptr<SimulatedRadio> radio;
    static inline std::unique_ptr<FlrigPeer> flrig;
};

TEST_F(FlrigPanelTest, TheReadoutFollowsTheDial) {
    ASSERT_NO_FATAL_FAILURE(Start());
    radio->Dial('A', 7074000);
    ASSERT_TRUE(WaitUntil([&] { return Text("Label2") == " 7.074.00"; })) << Text("Label2").toStdString();
    radio->Dial('B', 7075500);
    ASSERT_TRUE(WaitUntil([&] { return Text("Label6") == " 7.075.50"; })) << Text("Label6").toStdString();
    radio->Dial('A', 21074000);
    ASSERT_TRUE(WaitUntil([&] { return Text("Label2") == "21.074.00"; })) << Text("Label2").toStdString();
    EXPECT_FALSE(Dimmed());
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

struct StepCase {
    const char* button;
    int delta;
};
const StepCase Steps[] = {{"Button8", -1000}, {"Button9", -100}, {"Button10", 100}, {"Button11", 1000}};

std::string Digits(int hz) {
    std::string digits = std::to_string(hz);
    return std::string(9 - digits.size(), '0') + digits;
}

// Split off on VFO A: each step button opens a split with VFO B one step away. VFO B's frequency is written
// to VFO B first, split goes on last; the VFO in use is never switched, as through rigctld.
TEST_F(FlrigPanelTest, EachStepButtonFromVfoAOpensASplitWithItsWritesInOrder) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitUntil([&] { return TextColour(Get<QLabel>("Label3")) == QColor(0x00FF00); }))
        << "VFO A never showed as receiving";
    for (const StepCase& step : Steps) {
        SCOPED_TRACE(step.button);
        if (Text("Label7") != "OFF")
            Click("Label1");
        ASSERT_TRUE(
            WaitUntil([&] { return Text("Label7") == "OFF" && radio->StateValue("split") == "off"; }));
        const std::size_t before = CatWrites().size();
        Click(step.button);
        const std::string target = std::to_string(14074000 + step.delta);
        ASSERT_TRUE(WaitUntil([&] { return radio->StateValue("freqB") == target; })) << radio->State();
        ASSERT_TRUE(WaitUntil([&] { return radio->StateValue("split") == "on" && Text("Label7") != "OFF"; }))
            << radio->State();
        // flrig at times puts the transmitter on VFO A again (FT2) on its own, also just before the step's
        // writes: that is flrig's, not the step's.
        std::vector<std::string> writes = WritesSince(before);
        std::erase(writes, std::string("FT2;"));
        ASSERT_GE(writes.size(), 2U);
        EXPECT_EQ(writes.front(), "FB" + Digits(14074000 + step.delta) + ";")
            << ::testing::PrintToString(writes);
        EXPECT_EQ(writes.back(), "FT3;") << ::testing::PrintToString(writes);
        for (const std::string& write : writes)
            EXPECT_TRUE(write.rfind("VS", 0) != 0 && write != "SV;")
                << "the VFO in use was switched: " << ::testing::PrintToString(writes);
        EXPECT_EQ(radio->StateValue("vfo"), "A");
        EXPECT_EQ(radio->StateValue("freqA"), "14074000");
    }
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// VFO B in use: flrig selects it on this radio by putting the transmitter on VFO B, and reports that as a
// split with VFO A transmitting; so a step moves VFO A, written to VFO A first, and never touches VFO B.
// (flrig may then put the transmitter back on VFO A by itself, so each step starts afresh.)
TEST_F(FlrigPanelTest, EachStepButtonFromVfoBMovesTheOtherVfoWithItsWriteFirst) {
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const StepCase& step : Steps) {
        SCOPED_TRACE(step.button);
        radio->Dial('A', 14074000);
        radio->SetSplit(false);
        Click("Label3");
        ASSERT_TRUE(WaitUntil([&] {
            return TextColour(Get<QLabel>("Label3")) == QColor(0x00FF00) && Text("Label2") == "14.074.00";
        }));
        Click("Label6");
        ASSERT_TRUE(WaitUntil([&] { return TextColour(Get<QLabel>("Label8")) == QColor(0x00FF00); }))
            << "VFO B never showed as receiving";
        ASSERT_TRUE(WaitUntil([&] { return Text("Label7") != "OFF"; })) << "no split reported";
        const std::size_t before = CatWrites().size();
        Click(step.button);
        const int freqA = 14074000 + step.delta;
        ASSERT_TRUE(WaitUntil([&] { return radio->StateValue("freqA") == std::to_string(freqA); }))
            << radio->State();
        const std::vector<std::string> writes = WritesSince(before);
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.front(), "FA" + Digits(freqA) + ";") << ::testing::PrintToString(writes);
        EXPECT_EQ(radio->StateValue("freqB"), "14074000");
    }
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// Another client of flrig, as a logger beside the panel: reads the frequency of the VFO in use
// (rig.get_vfo) every 5 ms on a connection of its own.
NeighbourClients::Client FlrigReader(int port) {
    return {[port]() -> NeighbourClients::Read {
                auto link = std::make_shared<FlrigLink>();
                link->SetAddress("127.0.0.1", port);
                return [link] {
                    const auto answer = link->CallAndWait("rig.get_vfo", {}, FlrigLink::CallLimitMs);
                    const std::string* hz = answer ? answer->String() : nullptr;
                    if (!hz)
                        throw std::runtime_error(
                            "rig.get_vfo: " + (answer ? answer->Describe() : link->Problem().toStdString()));
                    return *hz;
                };
            },
            5ms};
}

// The panel's writes change only what they mean to: another client of flrig is answered the receiving
// VFO's frequency throughout 16 steps from VFO A and from VFO B, and after a click on a frequency only that
// VFO's once the panel shows it receiving.
TEST_F(FlrigPanelTest, ClientsBesideThePanelAreAnsweredOnlyTheReceivingVfosFrequency) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitUntil([&] { return Receives("Label3"); })) << "VFO A never showed as receiving";
    NeighbourClients neighbours({FlrigReader(flrig->Port())});
    ASSERT_TRUE(WaitUntil([&] { return neighbours.Count() > 10; })) << neighbours.Failure();
    // Each step waits until the panel shows the transmit VFO where the step put it, so that the next one
    // moves it further. From VFO A the first step opens a split one step from VFO A; with VFO B in use
    // flrig reports a split already, and the steps move VFO A.
    const auto stepSixteenTimes = [&](char receiving) {
        const std::string rx = receiving == 'A' ? "freqA" : "freqB";
        const std::string tx = receiving == 'A' ? "freqB" : "freqA";
        const char* txReadout = receiving == 'A' ? "Label6" : "Label2";
        const std::string receiveHz = radio->StateValue(rx);
        const int startHz = std::stoi(radio->StateValue("freqA"));
        const std::size_t from = neighbours.Count();
        for (int step = 1; step <= 16; ++step) {
            Click("Button11");
            const std::string wanted = std::to_string(startHz + 1000 * step);
            if (!WaitUntil([&] { return radio->StateValue(tx) == wanted && Shows(txReadout, wanted); }, 5s)) {
                ADD_FAILURE() << "from VFO " << receiving << ", step " << step << ": " << radio->State();
                break;
            }
        }
        neighbours.ExpectOnly(receiveHz, from, std::string("steps from VFO ") + receiving);
    };
    stepSixteenTimes('A');
    Click("Label1");
    ASSERT_TRUE(WaitUntil([&] { return radio->StateValue("split") == "off" && Text("Label7") == "OFF"; }))
        << radio->State();

    radio->Dial('B', 7074000);
    for (const char* label : {"Label6", "Label2", "Label6"}) {
        const bool vfoB = label == std::string("Label6");
        const std::string hz = radio->StateValue(vfoB ? "freqB" : "freqA");
        Click(label);
        ASSERT_TRUE(WaitUntil([&] {
            return Receives(vfoB ? "Label8" : "Label3") && Shows(label, hz) &&
                   neighbours.Since(neighbours.Count() - 1) == std::vector<std::string>{hz};
        })) << label
            << ": " << ::testing::PrintToString(neighbours.Since(neighbours.Count() - 1));
        const std::size_t from = neighbours.Count();
        WaitUntil([] { return false; }, 1500ms);
        neighbours.ExpectOnly(hz, from, label);
    }
    stepSixteenTimes('B');
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// "flrig settings" in the menu opens the rig setup on the running flrig; its "Test" asks flrig.
TEST_F(FlrigPanelTest, TheMenuOpensTheFlrigSetupWhoseTestAsksFlrig) {
    ASSERT_NO_FATAL_FAILURE(Start());
    QAction& item = Find<QAction>(Get<QMenu>("PopupMenu1"), "OmniRigsettings1");
    EXPECT_EQ(item.text(), "flrig settings");
    QString title;
    QString result;
    bool flrigChosen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* test = dialog == nullptr ? nullptr : dialog->findChild<QPushButton*>("TestButton");
        if (test == nullptr)
            return;
        auto* shown = dialog->findChild<QLabel*>("TestResult");
        if (title.isEmpty()) {
            title = dialog->windowTitle();
            flrigChosen = dialog->findChild<QRadioButton*>("RunningFlrig")->isChecked();
            QTest::mouseClick(test, Qt::LeftButton);
        } else if (shown->text() != QStringLiteral("Testing…")) {
            result = shown->text();
            watch.stop();
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    watch.start(50);
    item.trigger();
    EXPECT_EQ(title, "flrig settings");
    EXPECT_TRUE(flrigChosen);
    EXPECT_EQ(result, "Frequency: 14074000 Hz, power: 50 W");
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

TEST_F(FlrigPanelTest, APowerButtonSetsThePowerAndTheBarReadsItBack) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitUntil([&] { return Bar().toolTip() == "050 W"; })) << Bar().toolTip().toStdString();
    Click("Button1");
    ASSERT_TRUE(WaitUntil([&] { return radio->StateValue("power") == "005"; })) << radio->State();
    ASSERT_TRUE(WaitUntil([&] { return Bar().toolTip() == "005 W"; })) << Bar().toolTip().toStdString();
    EXPECT_EQ(Bar().value(), 5 * 286);
    Click("Button7");
    ASSERT_TRUE(WaitUntil([&] { return Bar().toolTip() == "100 W"; })) << Bar().toolTip().toStdString();
    EXPECT_EQ(radio->StateValue("power"), "100");
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// Through flrig's own power control the bar shows whole watts, not the raw answer's digits; a button sets
// them on the radio, and the radio's own dial shows after flrig has polled it. No raw command goes out.
TEST_F(FlrigPanelTest, ServerPowerControlReadsAndSetsWholeWatts) {
    const std::size_t traced = radio->TraceCommands().size();
    ASSERT_NO_FATAL_FAILURE(Start("[PowerCMD]\nMode=server\n"));
    ASSERT_TRUE(WaitUntil([&] { return Bar().toolTip() == "50 W"; })) << Bar().toolTip().toStdString();
    Click("Button1");
    ASSERT_TRUE(WaitUntil([&] { return radio->StateValue("power") == "005"; })) << radio->State();
    ASSERT_TRUE(WaitUntil([&] { return Bar().toolTip() == "5 W"; })) << Bar().toolTip().toStdString();
    EXPECT_EQ(Bar().value(), 5 * 286);
    radio->SetPower(35);
    ASSERT_TRUE(WaitUntil([&] { return Bar().toolTip() == "35 W"; })) << Bar().toolTip().toStdString();
    const auto commands = radio->TraceCommands();
    EXPECT_EQ(std::count_if(commands.begin() + static_cast<long>(traced), commands.end(),
                            [](const std::string& command) { return command.starts_with("EX048"); }),
              0);
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// flrig ends: the readout dims and the bar's hint says why, with no box; flrig started again: the panel
// comes back by itself and follows the dial.
TEST_F(FlrigPanelTest, FlrigKilledShowsTheLinkDownWithoutABoxAndStartedAgainThePanelComesBack) {
    ASSERT_NO_FATAL_FAILURE(Start());
    flrig->Kill();
    ASSERT_TRUE(WaitUntil([&] { return Dimmed(); })) << "the link was not shown down";
    EXPECT_THAT(Bar().toolTip().toStdString(),
                StartsWith("The radio link is down (flrig at 127.0.0.1:" + std::to_string(flrig->Port())));
    // Some power polls while it is down.
    QTest::qWait(2500);

    flrig->Start();
    radio->Dial('A', 3573000);
    ASSERT_TRUE(WaitUntil([&] { return !Dimmed() && Text("Label2") == " 3.573.00"; }))
        << Text("Label2").toStdString() << ", " << Bar().toolTip().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Bar().toolTip() == "050 W"; })) << Bar().toolTip().toStdString();
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

} // namespace
} // namespace tarvex::test
