// The whole panel (a real window, a real rigctld, the simulated radio) while the link breaks: rigctld
// killed and restarted, a silent radio, a slow one. The panel must never stall or crash, must not pile up
// error boxes, must say what is wrong where the operator has to act, and must come back by itself.
#include "tests/integration/panel/LivePanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gmock/gmock.h>
#include <iostream>

namespace tarvex::test {
namespace {

// The longest time the GUI thread's event loop went without serving a 20 ms timer, and the most message
// boxes open at once.
class PanelWatch {
public:
    PanelWatch() {
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            longestGapMs_ = std::max(longestGapMs_, sinceTick_.restart());
            int open = 0;
            for (QWidget* widget : QApplication::topLevelWidgets())
                open += qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible() ? 1 : 0;
            mostBoxesOpen_ = std::max(mostBoxesOpen_, open);
        });
        sinceTick_.start();
        tick_.start(20);
    }
    qint64 LongestGapMs() const { return longestGapMs_; }
    int MostBoxesOpen() const { return mostBoxesOpen_; }

private:
    QTimer tick_;
    QElapsedTimer sinceTick_;
    qint64 longestGapMs_ = 0;
    int mostBoxesOpen_ = 0;
};

struct Fault {
    const char* name;
    void (*begin)(SimulatedRadio&);
    void (*end)(SimulatedRadio&);
    bool linkGoesDown;
};

const Fault Faults[] = {
    {"RigctldKilledAndRestarted", [](SimulatedRadio& radio) { radio.KillRigctld(); },
     [](SimulatedRadio& radio) { radio.StartRigctld(); }, true},
    {"RadioSilent", [](SimulatedRadio& radio) { radio.SetSilent(true); },
     [](SimulatedRadio& radio) { radio.SetSilent(false); }, true},
    {"RadioAnswersIn500Ms", [](SimulatedRadio& radio) { radio.SetReplyDelay(500); },
     [](SimulatedRadio& radio) { radio.SetReplyDelay(0); }, false},
};

void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
}

class PanelFaultTest : public LivePanelTest, public ::testing::WithParamInterface<Fault> {
protected:
    QString PowerHint() { return Get<QProgressBar>("ProgressBar1").toolTip(); }
    bool Shows(const char* frequency) { return Text("Label2") == frequency; }
};

TEST_P(PanelFaultTest, NeverStallsSaysWhatIsWrongAndComesBackByItself) {
    Start("[PowerButtons]\nPButton1=5\nPButton2=10\nPButton3=20\nPButton4=40\nPButton5=60\nPButton6=80\n"
          "PButton7=100\n");
    ASSERT_TRUE(WaitUntil([&] { return PowerHint() == "050 W"; }, 20s)) << "no first power reading";
    const Fault& fault = GetParam();
    PanelWatch watch;

    fault.begin(*radio);
    radio->Dial('A', 7010000);
    // The operator acts during the fault.
    Get<QPushButton>("Button3").click();
    // Whatever is said names the problem and the address to look at; the panel says it, not a box.
    const std::string where = "rigctld at 127.0.0.1:" + std::to_string(radio->Port());
    if (fault.linkGoesDown) {
        EXPECT_TRUE(WaitUntil([&] { return PowerHint().startsWith("The radio link is down ("); }, 30s))
            << "nothing told the operator";
        EXPECT_THAT(PowerHint().toStdString(), ::testing::HasSubstr(where));
    } else {
        EXPECT_TRUE(WaitUntil([&] { return Shows(" 7.010.00"); }, 30s))
            << "a slow radio's dial was not shown";
    }
    for (const QString& text : boxes.Texts()) {
        EXPECT_THAT(text.toStdString(), ::testing::HasSubstr("link is down"));
        EXPECT_THAT(text.toStdString(), ::testing::HasSubstr(where));
    }

    fault.end(*radio);
    radio->Dial('A', 7020000);
    EXPECT_TRUE(WaitUntil([&] { return Shows(" 7.020.00"); }, 40s)) << "the readout did not come back";
    radio->SetPower(75);
    EXPECT_TRUE(WaitUntil([&] { return PowerHint() == "075 W"; }, 20s))
        << "the power reading did not come back";
    Get<QPushButton>("Button2").click();
    EXPECT_TRUE(WaitUntil([&] { return radio->StateValue("power") == "010"; }, 20s))
        << "a power button did not reach the radio";

    EXPECT_LT(watch.LongestGapMs(), 2000) << "the event loop stalled";
    EXPECT_LE(watch.MostBoxesOpen(), 1) << "error boxes piled up";
}

INSTANTIATE_TEST_SUITE_P(Faults, PanelFaultTest, ::testing::ValuesIn(Faults),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace tarvex::test
