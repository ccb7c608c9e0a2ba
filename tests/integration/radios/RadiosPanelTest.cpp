// The whole panel on each of catsim's radios behind the real rigctld for its model: one table of radios,
// the same checks on each. What the radio did is read from catsim itself (its state and its CAT trace), not
// from what rigctld or the panel report.

#include "panel/Readout.h"
#include "tests/integration/panel/LivePanel.h"
#include "tests/integration/radios/CatSets.h"
#include "tests/support/NeighbourClients.h"
#include "tests/support/RigctldClient.h"
#include "tests/support/TestRadios.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gmock/gmock.h>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvex::test {
namespace {

using ::testing::IsEmpty;

struct RadioRow {
    TestRadio radio;
    bool (*sets)(const std::string& command);
    // Whether the panel reads the power through rigctld's own power control: not where rigctld's read
    // would change the radio's power.
    bool serverReadsPower;
    // The first Hamlib release (major, minor) whose rigctld lets a step open a split from VFO B at this
    // radio; {} for none of those tested.
    std::pair<int, int> stepFromVfoBSince;
};

void PrintTo(const RadioRow& row, std::ostream* out) {
    *out << row.radio.catsimName;
}

const RadioRow Radios[] = {
    // rigctld's FT-991 back end never tells the radio which VFO is in use (no VS): the radio goes on
    // receiving on A whatever the panel selects.
    {Ft991, TextCatSets, true, {}},
    // A raw text power query would hold rigctld for its timeout at every try (1 s on 4.7): the rig setup
    // gives an Icom the server's power control.
    {Ic7300, CivSets, true, {4, 5}},
    // Hamlib's Kenwood back end reads the power level by setting the radio to its lowest and highest power.
    // With VFO B in use, a read of VFO A's frequency and mode (\get_vfo_info VFOA) would switch the radio to
    // A and back (FR0; ... FR1;), ending its split.
    {Ts590sg, TextCatSets, false, {4, 5}},
    // rigctld 4.5 reads the split from ST alone and takes Main as the transmitter: with Sub in use it
    // reports a split the radio does not have, and ending it (ST0) switches the radio back to Main.
    {Ftdx101d, TextCatSets, true, {4, 7}},
};

// The release of the rigctld on PATH, as it says itself.
std::pair<int, int> HamlibRelease() {
    FILE* said = popen("rigctld --version", "r");
    char text[256] = {};
    const bool read = said != nullptr && std::fgets(text, sizeof text, said) != nullptr;
    if (said != nullptr)
        pclose(said);
    std::pair<int, int> release;
    const char* number = read ? std::strstr(text, "Hamlib ") : nullptr;
    if (number == nullptr || std::sscanf(number, "Hamlib %d.%d", &release.first, &release.second) != 2)
        throw std::runtime_error(std::string("rigctld --version said \"") + text + "\"");
    return release;
}

// How long the panel polls an idle radio: every item is read in it at least once, the other VFO (every
// 5 s), and the power, the mode, the VFO and split (every 2 s or more often) at least three times.
constexpr auto IdleWindow = 6s;

// Two other clients of the panel's rigctld: one polls as WSJT-X does (v, s, f, m and t every second), one
// reads the frequency every 5 ms.
class Neighbours : public NeighbourClients {
public:
    explicit Neighbours(int port)
        : NeighbourClients({{[port] {
                                 return Reader(port, {"+v", "+s", "+f", "+m", "+t"});
                             },
                             1000ms},
                            {[port] { return Reader(port, {"+f"}); }, 5ms}}) {}

private:
    // The frequency among the answers to lines, on a connection of its own.
    static Read Reader(int port, std::vector<std::string> lines) {
        auto client = std::make_shared<RigctldClient>(port);
        return [client, lines] {
            std::string hz;
            for (const std::string& line : lines) {
                const std::string answer = client->Ask(line, "Frequency");
                if (line == "+f")
                    hz = answer;
            }
            return hz;
        };
    }
};

class RadiosPanelTest : public LivePanelTest, public ::testing::WithParamInterface<RadioRow> {
protected:
    void SetUp() override { radio.emplace(GetParam().radio.Simulated()); }

    // Opens the panel with its default poll and the radio's power command in the power mode, and waits for
    // the first readout. Without a mode, the one the rig setup picks: raw CAT where the radio's CAT is text.
    void StartOnRadio(const char* powerMode = nullptr) {
        const TestRadio& row = GetParam().radio;
        if (powerMode == nullptr)
            powerMode = row.powerHeader.empty() ? "server" : "cat";
        std::string settings = ButtonWattages + "[PowerCMD]\nMode=" + powerMode + "\n";
        if (!row.powerHeader.empty())
            settings += row.RawCatPowerKeys();
        ASSERT_NO_FATAL_FAILURE(Open(settings, 250));
        // Both VFOs: a round is shown before its slow reads are in (the TS-590SG's first mode read takes a
        // second on 4.7.2), and the first read of VFO B is Hamlib's one selection of it.
        ASSERT_TRUE(WaitUntil([&] {
            return Shows("Label2", radio->StateValue("freqA")) && Shows("Label6", radio->StateValue("freqB"));
        })) << "no readout: "
            << Text("Label2").toStdString() << ", " << Text("Label6").toStdString();
    }

    bool Shows(const char* label, const std::string& hz) {
        return Text(label) == QString::fromStdString(FormatFrequency(std::stoi(hz)));
    }
    bool Dimmed(const char* label) { return Get<QLabel>(label).graphicsEffect() != nullptr; }
    std::string Hint() { return Get<QProgressBar>("ProgressBar1").toolTip().toStdString(); }
    void Click(const char* control) { QTest::mouseClick(&Get<QWidget>(control), Qt::LeftButton); }
    bool Receives(const char* tag) { return TextColour(Get<QLabel>(tag)) == QColor(0x00FF00); }

    // The commands the radio received from the position `from` of its trace on.
    std::vector<std::string> CatSince(std::size_t from) const {
        const std::vector<std::string> trace = radio->TraceCommands();
        return {trace.begin() + static_cast<std::ptrdiff_t>(std::min(from, trace.size())), trace.end()};
    }
    // Those of them that set something.
    std::vector<std::string> SetsSince(std::size_t from) const {
        std::vector<std::string> sets = CatSince(from);
        std::erase_if(sets, [](const std::string& command) { return !GetParam().sets(command); });
        return sets;
    }

    bool ShowsOffset(std::int64_t hz) {
        return Text("Label7") == QString::fromStdString(FormatSplitOffset(hz));
    }

    // Steps +1 kHz from the receiving VFO and waits until the radio transmits on the other VFO there; a
    // second step moves the transmit VFO 1 kHz further. The panel shows each offset and transmit frequency.
    void ExpectStepOpensSplit(char receiving) {
        const char transmitting = receiving == 'A' ? 'B' : 'A';
        const std::string rx(1, receiving);
        const std::string tx(1, transmitting);
        const char* txReadout = transmitting == 'A' ? "Label2" : "Label6";
        const int receiveHz = std::stoi(radio->StateValue("freq" + rx));
        std::string wanted;
        for (const int offset : {1000, 2000}) {
            wanted = std::to_string(receiveHz + offset);
            const std::size_t before = radio->TraceCommands().size();
            Click("Button11");
            EXPECT_TRUE(WaitUntil(
                [&] {
                    return radio->StateValue("split") == "on" && radio->StateValue("vfo") == rx &&
                           radio->StateValue("txvfo") == tx && radio->StateValue("freq" + tx) == wanted;
                },
                5s))
                << "from VFO " << rx << ", step to " << offset << " Hz: " << radio->State()
                << "\nCAT since the click: " << ::testing::PrintToString(CatSince(before));
            EXPECT_TRUE(WaitUntil([&] { return ShowsOffset(offset) && Shows(txReadout, wanted); }, 3s))
                << "from VFO " << rx << ", step to " << offset << " Hz: the split shows as "
                << Text("Label7").toStdString() << ", the transmit frequency as "
                << Text(txReadout).toStdString() << "; " << radio->State()
                << "\nCAT since the click: " << ::testing::PrintToString(CatSince(before));
        }
        // And stays so while the split is polled (every second).
        QTest::qWait(1500);
        EXPECT_TRUE(ShowsOffset(2000) && Shows(txReadout, wanted))
            << "from VFO " << rx << ": the split then shows as " << Text("Label7").toStdString()
            << ", the transmit frequency as " << Text(txReadout).toStdString() << "; " << radio->State();
    }
};

TEST_P(RadiosPanelTest, ReadoutIsLiveAndIdlePollingSetsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartOnRadio());
    const std::size_t started = radio->TraceCommands().size();
    // A dial turned at the radio is no CAT command.
    radio->Dial('B', 7076500);
    // Whatever the panel showed meanwhile: a dimmed readout, or a problem named in the power bar's hint.
    std::set<std::string> shown;
    WaitUntil(
        [&] {
            const std::string hint = Hint();
            if (hint.find("refuses") != std::string::npos || hint.find("link is down") != std::string::npos)
                shown.insert(hint);
            if (Dimmed("Label2") || Dimmed("Label6"))
                shown.insert("dimmed readout");
            return false;
        },
        IdleWindow);
    EXPECT_THAT(SetsSince(started), IsEmpty()) << "the poll set something at the radio";
    EXPECT_THAT(shown, IsEmpty());
    // The other VFO is read every 5 s while there is no split.
    EXPECT_TRUE(WaitUntil([&] { return Shows("Label6", "7076500"); }, 1s)) << Text("Label6").toStdString();
    radio->Dial('A', 7074000);
    EXPECT_TRUE(WaitUntil([&] { return Shows("Label2", "7074000"); }, 3s)) << Text("Label2").toStdString();
    EXPECT_FALSE(Dimmed("Label2"));
    EXPECT_FALSE(Dimmed("Label6"));
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

TEST_P(RadiosPanelTest, AStepOpensASplitFromVfoAAndFromVfoB) {
    ASSERT_NO_FATAL_FAILURE(StartOnRadio());
    ASSERT_TRUE(WaitUntil([&] { return Receives("Label3"); }, 3s)) << "VFO A never showed as receiving";
    ExpectStepOpensSplit('A');

    // The SPLIT tag ends it; a click on VFO B's frequency makes it the receiving one.
    Click("Label1");
    ASSERT_TRUE(WaitUntil([&] { return radio->StateValue("split") == "off" && Text("Label7") == "OFF"; }, 5s))
        << radio->State();
    const std::pair<int, int> since = GetParam().stepFromVfoBSince;
    if (since == std::pair<int, int>{} || HamlibRelease() < since)
        return;
    Click("Label6");
    ASSERT_TRUE(WaitUntil([&] { return Receives("Label8") && radio->StateValue("vfo") == "B"; }, 3s))
        << "VFO B never showed as receiving: " << radio->State();
    ASSERT_EQ(Text("Label7"), "OFF") << radio->State();
    ExpectStepOpensSplit('B');
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// rigctld has one current VFO for all its clients. While the panel steps the transmit VFO 16 times from
// VFO A and from VFO B, the clients beside it are answered the receiving VFO's frequency only; after each
// click on a VFO, that VFO's alone.
TEST_P(RadiosPanelTest, ClientsBesideThePanelAreAnsweredOnlyTheReceivingVfosFrequency) {
    ASSERT_NO_FATAL_FAILURE(StartOnRadio());
    ASSERT_TRUE(WaitUntil([&] { return Receives("Label3"); }, 3s)) << "VFO A never showed as receiving";
    Neighbours neighbours(radio->Port());
    ASSERT_TRUE(WaitUntil([&] { return neighbours.Count() > 10; }, 3s)) << neighbours.Failure();
    const auto stepSixteenTimes = [&](char receiving) {
        const std::string tx = receiving == 'A' ? "freqB" : "freqA";
        const std::string rx(1, receiving);
        const std::string receiveHz = radio->StateValue("freq" + rx);
        const std::size_t from = neighbours.Count();
        for (int step = 1; step <= 16; ++step) {
            Click("Button11");
            const std::string wanted = std::to_string(std::stoi(receiveHz) + 1000 * step);
            ASSERT_TRUE(
                WaitUntil([&] { return radio->StateValue(tx) == wanted && ShowsOffset(1000 * step); }, 5s))
                << "from VFO " << rx << ", step " << step << ": " << radio->State();
        }
        neighbours.ExpectOnly(receiveHz, from, receiving == 'A' ? "steps from VFO A" : "steps from VFO B");
    };
    ASSERT_NO_FATAL_FAILURE(stepSixteenTimes('A'));
    // Hamlib's Kenwood back end cannot end a split from VFO B (FR1; FT0;): only this one is ended.
    Click("Label1");
    ASSERT_TRUE(WaitUntil([&] { return radio->StateValue("split") == "off" && Text("Label7") == "OFF"; }, 5s))
        << radio->State();

    // A click on a frequency makes its VFO the receiving one: once it shows, the clients read that VFO.
    radio->Dial('B', 7074000);
    for (const char* label : {"Label6", "Label2", "Label6"}) {
        const std::string hz = radio->StateValue(label == std::string("Label6") ? "freqB" : "freqA");
        Click(label);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return Shows(label, hz) &&
                       neighbours.Since(neighbours.Count() - 1) == std::vector<std::string>{hz};
            },
            5s))
            << label << ": " << ::testing::PrintToString(neighbours.Since(neighbours.Count() - 1));
        const std::size_t from = neighbours.Count();
        WaitUntil([] { return false; }, 1500ms);
        neighbours.ExpectOnly(hz, from, label);
    }
    const std::pair<int, int> since = GetParam().stepFromVfoBSince;
    if (since != std::pair<int, int>{} && HamlibRelease() >= since) {
        ASSERT_TRUE(WaitUntil([&] { return Receives("Label8"); }, 3s)) << "VFO B never showed as receiving";
        ASSERT_NO_FATAL_FAILURE(stepSixteenTimes('B'));
    }
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

TEST_P(RadiosPanelTest, ShowsTheLinkDownWhenTheRadioDiesAndComesBackWhenItReturns) {
    ASSERT_NO_FATAL_FAILURE(StartOnRadio());
    radio->KillRadio();
    EXPECT_TRUE(
        WaitUntil([&] { return Hint().find("The radio link is down (") == 0 && Dimmed("Label2"); }, 15s))
        << Hint();
    radio->StartRadio();
    radio->Dial('A', 7020000);
    EXPECT_TRUE(WaitUntil([&] { return Shows("Label2", "7020000") && !Dimmed("Label2"); }, 30s))
        << Text("Label2").toStdString() << "; " << Hint();
    EXPECT_EQ(Hint().find("link is down"), std::string::npos) << Hint();
    EXPECT_THAT(boxes.Unasked(), IsEmpty());
}

// Through rigctld's own power control the bar shows whole watts, read where reading does not change the
// radio, and a button sets the power; the polls before the click set nothing at the radio from the first
// readout on (as above), the power read 2.3 s after the start among them. Where the power is not read the
// hint says why; a set is not tried there (Hamlib 4.5's Kenwood back end cannot turn watts into a level).
TEST_P(RadiosPanelTest, ServerPowerControlReadsAndSetsWattsAndPollingSetsNothing) {
    radio->SetPower(40);
    ASSERT_NO_FATAL_FAILURE(StartOnRadio("server"));
    const std::size_t started = radio->TraceCommands().size();
    const bool reads = GetParam().serverReadsPower;
    const std::string shown = reads ? "40 W" : "does not read it";
    EXPECT_TRUE(WaitUntil([&] { return Hint().find(shown) != std::string::npos; }, 3s)) << Hint();
    WaitUntil([] { return false; }, 2500ms);
    EXPECT_THAT(SetsSince(started), IsEmpty()) << "the poll set something at the radio";
    if (reads) {
        Click("Button1");
        EXPECT_TRUE(WaitUntil([&] { return radio->StateValue("power") == "005" && Hint() == "5 W"; }, 5s))
            << radio->State() << "; " << Hint();
    }
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Radios, RadiosPanelTest, ::testing::ValuesIn(Radios),
                         [](const ::testing::TestParamInfo<RadioRow>& row) {
                             return std::string(row.param.radio.catsimName);
                         });

// The radios whose power command is text, which the panel sends as raw CAT.
class TextPowerTest : public RadiosPanelTest {};

TEST_P(TextPowerTest, ReadsThePowerAndAButtonSetsIt) {
    radio->SetPower(40);
    ASSERT_NO_FATAL_FAILURE(StartOnRadio());
    EXPECT_TRUE(WaitUntil([&] { return Hint() == "040 W"; }, 5s)) << Hint();
    Click("Button1");
    EXPECT_TRUE(WaitUntil([&] { return radio->StateValue("power") == "005" && Hint() == "005 W"; }, 5s))
        << radio->State() << "; " << Hint();
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Radios, TextPowerTest, ::testing::Values(Radios[0], Radios[2], Radios[3]),
                         [](const ::testing::TestParamInfo<RadioRow>& row) {
                             return std::string(row.param.radio.catsimName);
                         });

} // namespace
} // namespace tarvex::test
