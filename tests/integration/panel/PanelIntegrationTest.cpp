/*
 * Runs the main window against a simulated radio through rigctld and checks what an operator sees
 * and what is left in the settings file on exit. Frequencies set at the radio must travel over the
 * link to the labels, so the tests wait for label text and do not read it at once. Settings are
 * compared only after Finish(), which closes the window and runs its shutdown. Tests that meet the
 * modal rig setup arm a helper beforehand, because the dialog holds up the code that opened it.
 */
#include "tests/integration/panel/LivePanel.h"
#include "tests/support/LocalPorts.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gmock/gmock.h>
#include <memory>

namespace tarvex::test {
namespace {

using ::testing::IsEmpty;

// Once the rig setup dialog is up, points it at `port` and confirms it with `confirm`.
std::unique_ptr<OperatorAtModal> AnswerRigSetup(int port, std::function<void(QWidget&)> confirm) {
    // Shared because the handler's captures are const and it can be called more than once; the
    // flag has to outlast a single call.
    auto answered = std::make_shared<bool>(false);
    return std::make_unique<OperatorAtModal>([answered, port, confirm = std::move(confirm)](QWidget& dialog) {
        auto* portBox = dialog.findChild<QSpinBox*>("Port");
        // A modal without a "Port" box, such as a message box, is passed over and leaves the flag
        // unset, so the setup dialog that follows is still answered.
        if (*answered || portBox == nullptr)
            return;
        *answered = true;
        portBox->setValue(port);
        confirm(dialog);
    });
}

TEST_F(LivePanelTest, ShowsTheRadiosFrequenciesInTheLcdFontAndFollowsTheDial) {
    // Dialled before Start(), so the first readout it waits for can already carry both
    // frequencies.
    radio->Dial('A', 14074000);
    radio->Dial('B', 14075500);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitUntil([&] { return Text("Label6") == "14.075.50"; }));
    EXPECT_EQ(Text("Label2"), "14.074.00");
    // QFontInfo reports the font really used, not the one requested, so a font that failed to load
    // shows up here as its substitute.
    for (const char* name : {"Label2", "Label6", "Label7"})
        EXPECT_EQ(QFontInfo(Get<QLabel>(name).font()).family(), LcdFontFamily) << name;

    radio->Dial('A', 7074000);
    // Megahertz are padded to two places and the last digit, single hertz, is dropped: 7074000
    // gives " 7.074.00".
    ASSERT_TRUE(WaitUntil([&] { return Text("Label2") == " 7.074.00"; }));

    // What the operator sees: the readout drawn in lime on the black strip.
    const QImage shot = form->grab().toImage();
    shot.save(TARVEX_SCREENSHOT_PATH);
    const QImage readout = Get<QLabel>("Label2").grab().toImage();
    int limePixels = 0;
    // Only exact lime counts; the blended pixels at smoothed glyph edges do not, hence a modest
    // threshold.
    for (int y = 0; y < readout.height(); ++y)
        for (int x = 0; x < readout.width(); ++x)
            limePixels += readout.pixelColor(x, y) == QColor(0x00FF00);
    EXPECT_GT(limePixels, 100);
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

TEST_F(LivePanelTest, DragsByItsBackgroundAndWritesPositionAndOnTopOnExit) {
    ASSERT_NO_FATAL_FAILURE(Start("[Position]\nLeft=300\nTop=260\nOnTop=0\n"));
    ASSERT_EQ(form->pos(), QPoint(300, 260));

    QWidget& client = Get<QWidget>("ClientArea");
    const QPoint bare(150, 27);
    QTest::mousePress(&client, Qt::LeftButton, {}, bare);
    QTest::mouseMove(&client, bare + QPoint(40, 25));
    QTest::mouseRelease(&client, Qt::LeftButton, {}, bare + QPoint(40, 25));
    // Start plus drag: 300 + 40 = 340 and 260 + 25 = 285. The release repeats the move's position
    // and must not shift the window further.
    ASSERT_TRUE(WaitUntil([&] { return form->pos() == QPoint(340, 285); }))
        << form->pos().x() << "," << form->pos().y();

    Find<QAction>(Get<QMenu>("PopupMenu1"), "OnTop1").trigger();
    Find<QAction>(Get<QMenu>("PopupMenu1"), "close1").trigger();
    Finish();
    EXPECT_EQ(settingsFile.Value("Position", "Left"), "340");
    EXPECT_EQ(settingsFile.Value("Position", "Top"), "285");
    EXPECT_EQ(settingsFile.Value("Position", "OnTop"), "1");
    // Writing the position must leave the rig link's own section as it was.
    EXPECT_EQ(settingsFile.Value("RigLink", "Port"), std::to_string(radio->Port()));
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// The box names the address and leads to the rig setup, where the operator points the link at the radio.
TEST_F(LivePanelTest, NamesTheRigctldAddressWhenNothingAnswersThere) {
    // Has to exist before the form: the error box and the setup both come up inside the
    // constructor, which returns only once they are answered.
    const auto answerDialog =
        AnswerRigSetup(radio->Port(), [](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Return); });
    settingsFile.Write("[RigLink]\nServer=rigctld\nHost=127.0.0.1\nPort=" + std::to_string(FreePort()) +
                       "\n");
    // Built directly, since Start() would link to the radio's own port.
    form = std::make_unique<TForm1>(TForm1Dependencies{settingsFile.Path()});
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith("rigctld is not reachable at 127.0.0.1:"))
        << boxes.Boxes()[0].text.toStdString();
    EXPECT_EQ(Find<QAction>(Get<QMenu>("PopupMenu1"), "OmniRigsettings1").text(), "rigctld settings");
    radio->Dial('A', 3573000);
    EXPECT_TRUE(WaitUntil([&] { return Text("Label2") == " 3.573.00"; }));
    Finish();
}

// "rigctld settings" opens the link's own dialog; Ok moves the link to the new address, which is then saved.
TEST_F(LivePanelTest, RigctldSettingsMoveTheLinkAndAreSavedOnExit) {
    radio->Dial('A', 14074000);
    ASSERT_NO_FATAL_FAILURE(Start());
    // Past the first power query: a query made while the link moves fails (and says so in a box).
    ASSERT_TRUE(WaitUntil([&] { return Get<QProgressBar>("ProgressBar1").toolTip() == "050 W"; }));
    SimulatedRadio otherRadio;
    // A frequency the first radio never had, so seeing it proves that the readout comes from the
    // new address.
    otherRadio.Dial('A', 3573000);

    const auto answerDialog = AnswerRigSetup(otherRadio.Port(), [](QWidget& dialog) {
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QAction& item = Find<QAction>(Get<QMenu>("PopupMenu1"), "OmniRigsettings1");
    EXPECT_EQ(item.text(), "rigctld settings");
    // Returns once the dialog has closed; the link then moves while the event loop runs in the
    // wait below.
    item.trigger();

    ASSERT_TRUE(WaitUntil([&] { return Text("Label2") == " 3.573.00"; }));
    Finish();
    EXPECT_EQ(settingsFile.Value("RigLink", "Port"), std::to_string(otherRadio.Port()));
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

} // namespace
} // namespace tarvex::test
