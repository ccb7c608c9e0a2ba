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

// The simulated radio's launcher runs rigctld with timeout=500: a CAT answer later than that is a timeout.
constexpr int InTimeReplyDelayMs = 100;
constexpr int LateReplyDelayMs = 1500;

// Longer than any pause the panel's own work may cause on a loaded machine; a blocking rig call or a
// synchronous wait in the GUI thread takes far longer.
constexpr qint64 LongestAllowedStallMs = 50;

// While the panel knows the link is down, only the operator's own click brings a box; the power poll stays
// quiet and the panel says it instead. A power query may be on its way each time the link drops, and a
// failing link may come up and drop again, so as a ceiling: the click, one per 2 s poll, and one more.
constexpr qint64 PowerPollMs = 2000;
qint64 MostBoxesFor(qint64 faultMs) {
    return 1 + (faultMs + PowerPollMs - 1) / PowerPollMs + 1;
}

class PanelFaultTest : public LivePanelTest {
protected:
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
        const auto restartMeter = qScopeGuard([this] { meter->Restart(); });
        return call(*radio);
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
        Get<QPushButton>("Button2").click();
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
    Get<QPushButton>("Button3").click();
    // Whatever is said names the problem and the address to look at; the panel says it, not a box.
    const std::string where = "rigctld at 127.0.0.1:" + std::to_string(radio->Port());
    EXPECT_TRUE(WaitUntil([&] { return PowerHint().startsWith("The radio link is down ("); }, 30s))
        << "nothing told the operator";
    EXPECT_THAT(PowerHint().toStdString(), HasSubstr(where));
    AtTheRadio(fault.end);
    ExpectBackToNormal();
    const qint64 faultMs = sinceFault.elapsed();

    for (const QString& text : boxes.Texts()) {
        EXPECT_THAT(text.toStdString(), HasSubstr("The radio link is down"));
        EXPECT_THAT(text.toStdString(), HasSubstr(where));
    }
    std::cout << boxes.Boxes().size() << " boxes over a fault of " << faultMs << " ms (at most "
              << MostBoxesFor(faultMs) << ")\n";
    EXPECT_LE(static_cast<qint64>(boxes.Boxes().size()), MostBoxesFor(faultMs))
        << "boxes over a fault of " << faultMs << " ms";
    ExpectNoStall();
}

INSTANTIATE_TEST_SUITE_P(Faults, LinkDownTest, ::testing::ValuesIn(Faults),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(PanelFaultTest, ARadioSlowButInTimeKeepsTheLinkUpWithoutABox) {
    ASSERT_NO_FATAL_FAILURE(StartWatched());
    AtTheRadio([](SimulatedRadio& r) { r.SetReplyDelay(InTimeReplyDelayMs); });
    AtTheRadio([](SimulatedRadio& r) { r.Dial('A', 7010000); });
    EXPECT_TRUE(WaitUntil([&] { return Shows(" 7.010.00"); }, 30s)) << "a slow radio's dial was not shown";
    Get<QPushButton>("Button3").click();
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
