// The whole panel (a real window, a real rigctld, the simulated radio) while the link breaks: rigctld
// killed and restarted, a silent radio, a radio slower than rigctld waits for, and one slow but in time. The
// panel must never stall, must not pile up error boxes, must say what is wrong where the operator has to act,
// and must come back by itself.
#include "tests/integration/panel/LivePanel.h"
#include "tests/support/EventLoopGapMeter.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <gmock/gmock.h>
#include <iostream>

namespace tarvex::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The simulated radio's launcher asks rigctld for timeout=500, but Hamlib 4.6 keeps the model's own 2000 ms
// (its \get_conf timeout says so): a CAT answer later than both is a timeout on every version.
constexpr int InTimeReplyDelayMs = 100;
constexpr int LateReplyDelayMs = 3000;

// Longer than any pause the panel's own work may cause on a loaded machine; a blocking rig call or a
// synchronous wait in the GUI thread takes far longer.
constexpr qint64 LongestAllowedStallMs = 50;

// How long an operator takes to read a box and answer it: a second box raised meanwhile is seen open beside
// it.
constexpr auto OperatorReaction = 1s;

class PanelFaultTest : public LivePanelTest {
protected:
    PanelFaultTest() : LivePanelTest(OperatorReaction) {}

    void StartWatched() {
        ASSERT_NO_FATAL_FAILURE(Start(ButtonWattages));
        ASSERT_TRUE(WaitUntil([&] { return PowerHint() == "050 W"; }, 20s)) << "no first power reading";
        // Qt builds its dialog machinery when a process shows its first box: a one-off cost of start-up, not
        // a stall of the panel.
        QMessageBox(QMessageBox::Critical, "", "", QMessageBox::Ok).show();
        meter.emplace();
    }

    // A call into the simulated radio: the test blocks in it, so the pause is not the panel's.
    template <typename Call> auto AtTheRadio(Call call) {
        return meter->Excluding([&] { return call(*radio); });
    }

    // The operator's click: a box it raises is its answer.
    void Click(const char* button) {
        boxes.OperatorAction([&] { Get<QPushButton>(button).click(); });
    }

    QString PowerHint() { return Get<QProgressBar>("ProgressBar1").toolTip(); }
    bool Shows(const char* frequency) { return Text("Label2") == frequency; }

    // After a fault: the dial, the power reading and a power button work again.
    void ExpectBackToNormal() {
        AtTheRadio([](SimulatedRadio& r) { r.Dial('A', 7020000); });
        EXPECT_TRUE(WaitUntil([&] { return Shows(" 7.020.00"); }, 40s)) << "the readout did not come back";
        AtTheRadio([](SimulatedRadio& r) { r.SetPower(75); });
        EXPECT_TRUE(WaitUntil([&] { return PowerHint() == "075 W"; }, 20s))
            << "the power reading did not come back: " << PowerHint().toStdString();
        Click("Button2");
        EXPECT_TRUE(WaitUntil(
            [&] { return AtTheRadio([](SimulatedRadio& r) { return r.StateValue("power"); }) == "010"; },
            20s))
            << "a power button did not reach the radio";
    }

    void ExpectNoStall() {
        std::cout << "longest pause of the panel's event loop: " << meter->LongestMs() << " ms\n";
        EXPECT_LE(meter->LongestMs(), LongestAllowedStallMs) << "the panel's event loop stalled";
        EXPECT_LE(boxes.MostOpenAtOnce(), 1) << "error boxes piled up";
    }

    std::optional<EventLoopGapMeter> meter;
};

struct Fault {
    const char* name;
    void (*begin)(SimulatedRadio&);
    void (*end)(SimulatedRadio&);
};

const Fault Faults[] = {
    {"RigctldKilledAndRestarted", [](SimulatedRadio& radio) { radio.KillRigctld(); },
     [](SimulatedRadio& radio) { radio.StartRigctld(); }},
    {"RadioSilent", [](SimulatedRadio& radio) { radio.SetSilent(true); },
     [](SimulatedRadio& radio) { radio.SetSilent(false); }},
    {"RadioAnswersAfterRigctldsTimeout", [](SimulatedRadio& radio) { radio.SetReplyDelay(LateReplyDelayMs); },
     [](SimulatedRadio& radio) { radio.SetReplyDelay(0); }},
};

void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
}

class LinkDownTest : public PanelFaultTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(LinkDownTest, SaysTheLinkIsDownWithoutStallingAndComesBackByItself) {
    ASSERT_NO_FATAL_FAILURE(StartWatched());
    const Fault& fault = GetParam();
    QElapsedTimer sinceFault;
    sinceFault.start();

    AtTheRadio(fault.begin);
    AtTheRadio([](SimulatedRadio& r) { r.Dial('A', 7010000); });
    // The operator acts during the fault.
    Click("Button3");
    // Whatever is said names the problem and the address to look at; the panel says it, not a box.
    const std::string where = "rigctld at 127.0.0.1:" + std::to_string(radio->Port());
    EXPECT_TRUE(WaitUntil([&] { return PowerHint().startsWith("The radio link is down ("); }, 30s))
        << "nothing told the operator";
    EXPECT_THAT(PowerHint().toStdString(), HasSubstr(where));
    AtTheRadio(fault.end);
    ExpectBackToNormal();
    const qint64 faultMs = sinceFault.elapsed();

    // The fault raises no box of its own: only the operator's click may be answered by one, which names the
    // problem and the address to look at.
    std::cout << boxes.Boxes().size() << " boxes over a fault of " << faultMs << " ms, " << boxes.Actions()
              << " clicks\n";
    EXPECT_THAT(boxes.Unasked(), IsEmpty()) << "boxes that no click raised";
    for (const QString& text : boxes.Texts()) {
        EXPECT_THAT(text.toStdString(), HasSubstr("The radio link is down"));
        EXPECT_THAT(text.toStdString(), HasSubstr(where));
    }
    ExpectNoStall();
}

INSTANTIATE_TEST_SUITE_P(Faults, LinkDownTest, ::testing::ValuesIn(Faults),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(PanelFaultTest, ARadioSlowButInTimeKeepsTheLinkUpWithoutABox) {
    ASSERT_NO_FATAL_FAILURE(StartWatched());
    AtTheRadio([](SimulatedRadio& r) { r.SetReplyDelay(InTimeReplyDelayMs); });
    AtTheRadio([](SimulatedRadio& r) { r.Dial('A', 7010000); });
    EXPECT_TRUE(WaitUntil([&] { return Shows(" 7.010.00"); }, 30s)) << "a slow radio's dial was not shown";
    Click("Button3");
    EXPECT_TRUE(WaitUntil(
        [&] { return AtTheRadio([](SimulatedRadio& r) { return r.StateValue("power"); }) == "020"; }, 20s))
        << "a power button did not reach a slow radio";
    EXPECT_THAT(boxes.Boxes(), IsEmpty()) << "the link went down";

    AtTheRadio([](SimulatedRadio& r) { r.SetReplyDelay(0); });
    ExpectBackToNormal();
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
    ExpectNoStall();
}

} // namespace
} // namespace tarvex::test
