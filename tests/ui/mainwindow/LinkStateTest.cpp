// The panel and a rig server that reports its link to the radio, and the start-up box of a server that the
// program sets up itself: the in-memory server dressed as the rigctld one.

#include "app/Unit1.h"
#include "tests/support/PanelFixture.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

class LinkStateTest : public PanelTest {
protected:
    RigServerFactory Factory() {
        return [this](const RigLinkSettings& settings, std::function<void()> onDialogRequested) {
            ++serversMade;
            RigServer rigServer = InMemoryServer(server)(settings, std::move(onDialogRequested));
            rigServer.unreachableMessage = "rigctld is not reachable at 127.0.0.1:4532";
            rigServer.reconnect = [](const RigLinkSettings&) {};
            rigServer.linkProblem = [this] { return problem; };
            rigServer.unreachableDetail = [] { return std::string("Hamlib knows no radio model 99999"); };
            return rigServer;
        };
    }

    void Start() { ASSERT_NO_FATAL_FAILURE(BuildShown(Factory())); }

    std::size_t PowerQueries() const {
        return static_cast<std::size_t>(
            std::count(server->calls.begin(), server->calls.end(), "SendCustomCommand"));
    }
    QString Hint() { return Get<QProgressBar>("ProgressBar1").toolTip(); }
    bool Dimmed(const char* label) { return Get<QLabel>(label).graphicsEffect() != nullptr; }

    std::shared_ptr<TestRigServer> server = std::make_shared<TestRigServer>();
    std::optional<std::string> problem;
    int serversMade = 0;
};

TEST_F(LinkStateTest, ALinkDownIsShownAndThePowerPollWaitsWithoutBoxes) {
    Start();
    ASSERT_TRUE(WaitUntil([&] { return PowerQueries() > 0; }, 3s));

    problem = "rigctld at 127.0.0.1:4532: the radio did not answer a write";
    server->RaiseStatusChange(1);
    EXPECT_EQ(Hint().toStdString(),
              "The radio link is down (rigctld at 127.0.0.1:4532: the radio did not answer a write)");
    for (const char* lcd : {"Label2", "Label6", "Label7"})
        EXPECT_TRUE(Dimmed(lcd)) << lcd;
    EXPECT_FALSE(Dimmed("Label3"));
    const std::size_t queriesWhenDown = PowerQueries();
    QTest::qWait(4500); // two power-poll periods
    EXPECT_EQ(PowerQueries(), queriesWhenDown);
    EXPECT_TRUE(boxes.Boxes().empty()) << ::testing::PrintToString(boxes.Boxes());

    problem.reset();
    server->RaiseStatusChange(1);
    EXPECT_EQ(Hint(), "Hint");
    EXPECT_FALSE(Dimmed("Label2"));
    EXPECT_TRUE(WaitUntil([&] { return PowerQueries() > queriesWhenDown; }, 3s));
}

TEST_F(LinkStateTest, UnreachableAtStartOffersTheSetupRetryAndExit) {
    server->creatable = false;
    // The operator answers the box.
    boxes.Stop();
    std::vector<QMessageBox*> seen;
    QStringList buttons;
    OperatorAtModal operatorAtTheBox([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr || (!seen.empty() && seen.back() == box))
            return;
        seen.push_back(box);
        EXPECT_EQ(box->text(), "rigctld is not reachable at 127.0.0.1:4532");
        EXPECT_EQ(box->informativeText(), "Hamlib knows no radio model 99999");
        EXPECT_EQ(box->defaultButton()->text(), "Rig settings…");
        EXPECT_EQ(box->escapeButton(), box->findChild<QPushButton*>("ExitButton"));
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        server->creatable = true;
        box->button(QMessageBox::Retry)->click();
    });
    Start();

    EXPECT_EQ(seen.size(), 1U);
    EXPECT_EQ(buttons, (QStringList{"Rig settings…", "Retry", "Exit"}));
    EXPECT_EQ(serversMade, 2);
    server->freqA = 7074000;
    server->RaiseParamsChange(1, 0x4);
    EXPECT_EQ(Text("Label2"), " 7.074.00");
}

} // namespace
} // namespace tarvex::test
