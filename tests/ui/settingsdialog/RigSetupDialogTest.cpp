/*
 * Drives the rig link dialog through its real widgets, found by object name, with key presses and
 * clicks, and checks what it shows and hands out. Open builds a dialog whose callbacks append to
 * lists in the fixture; a test then acts on the controls, accepts or cancels, and compares those
 * lists. The model list comes from the installed Hamlib, so the expected texts and numbers are
 * Hamlib's own. The parameterised suites add the power settings that come with a change of radio,
 * and the Test button against simulated radios.
 */
#include "settings/dialog/RigLinkDialog.h"
#include "tests/support/SimulatedRadio.h"
#include "tests/support/TestRadios.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvex {
namespace {

// How many radios the installed Hamlib knows: the lines of `rigctl -l` that start with a model number,
// counted here rather than by the program's own reader.
int InstalledModelCount() {
    QProcess rigctl;
    rigctl.start(QStringLiteral("rigctl"), {QStringLiteral("-l")});
    // No list can have -1 rows, so a rigctl that is absent or hangs fails the comparison instead
    // of matching an empty list.
    if (!rigctl.waitForFinished(20000))
        return -1;
    // A line such as "  1035  Yaesu" counts; the "Rig #" heading and empty lines do not.
    const QRegularExpression modelLine(QStringLiteral("^\\s*\\d+\\s"));
    int count = 0;
    for (const QByteArray& line : rigctl.readAllStandardOutput().split('\n'))
        count += modelLine.match(QString::fromLatin1(line)).hasMatch() ? 1 : 0;
    return count;
}

// The rig setup dialog with the installed Hamlib's model list, driven from the keyboard where an operator
// would.
class RigSetupDialogTest : public ::testing::Test {
protected:
    // Replaces a dialog opened earlier, but the recorded lists keep their entries, so a test can
    // open twice and check both at the end. A failed ASSERT in here leaves only Open, not the test
    // that called it.
    void Open(const RigLinkSettings& current) {
        dialog = std::make_unique<RigLinkDialog>(
            current, [this](const RigLinkSettings& settings) { applied.push_back(settings); },
            [this](const std::exception& error) { errors.emplace_back(error.what()); },
            [this](const RadioPower& power) { powerChoices.push_back(power); });
        // Shows the dialog modally and returns at once, where exec would block the test in a loop
        // of its own.
        dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // The starting point for tests with a radio already set up: its model number makes the dialog
    // open on the choice in which the program starts rigctld. The device path contains a space and
    // has to come through whole.
    static RigLinkSettings OwnRadio() {
        RigLinkSettings settings;
        settings.Host = "shack-pi";
        settings.Port = 4540;
        settings.Model = 1035;
        settings.Device = "/dev/serial/by-id/usb-Silicon_Labs_CP2105 Dual-if00";
        settings.Baud = 38400;
        return settings;
    }

    // Reports a missing control by its name. EXPECT is used because gtest's ASSERT compiles only
    // in functions that return void.
    template <typename Control> Control* Get(const char* name) const {
        auto* control = dialog->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QPushButton* Ok() const { return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok); }
    QString ChosenModelText() const {
        const QListWidgetItem* item = Get<QListWidget>("Models")->currentItem();
        return item == nullptr ? QString() : item->text();
    }
    // The filter hides rows rather than removing them, so count() stays at the full number of
    // models and the visible ones have to be counted.
    int ShownModels() const {
        int shown = 0;
        const auto* list = Get<QListWidget>("Models");
        for (int row = 0; row < list->count(); ++row)
            shown += list->item(row)->isHidden() ? 0 : 1;
        return shown;
    }
    // Space on a focused radio button selects it as an operator would, so the dialog's handlers
    // run; setChecked would skip the keyboard path.
    void Pick(const char* way) const {
        auto* button = Get<QRadioButton>(way);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        ASSERT_TRUE(button->isChecked());
    }
    // Waits up to 25 seconds for the label to leave its in-progress text. After a timeout that
    // text is returned, so the caller's comparison fails as well and shows it.
    std::string TestResultAfterClick() const {
        QTest::mouseClick(Get<QPushButton>("TestButton"), Qt::LeftButton);
        auto* result = Get<QLabel>("TestResult");
        EXPECT_TRUE(QTest::qWaitFor([&] { return result->text() != QStringLiteral("Testing…"); }, 25000));
        return result->text().toStdString();
    }

    std::unique_ptr<RigLinkDialog> dialog;
    // One entry for each time the dialog applies its settings; a size of 1 therefore also shows
    // that accepting did not apply them twice.
    std::vector<RigLinkSettings> applied;
    // Filled only when the dialog reports a power choice; an empty list means that the power
    // settings stay as they were.
    std::vector<RadioPower> powerChoices;
    std::vector<std::string> errors;
};

TEST_F(RigSetupDialogTest, ShowsTheOwnRigctldSettingsWithHamlibsModels) {
    Open(OwnRadio());
    EXPECT_TRUE(Get<QRadioButton>("OwnRigctld")->isChecked());
    EXPECT_EQ(Get<QRadioButton>("OwnRigctld")->text(), "Tarvex starts rigctld");
    EXPECT_EQ(Get<QRadioButton>("RunningRigctld")->text(), "Use a running rigctld");
    EXPECT_EQ(Get<QListWidget>("Models")->count(), InstalledModelCount());
    // The row text is maker, model, then number and status in brackets; OwnRadio's 1035 has to
    // select this row.
    EXPECT_EQ(ChosenModelText().toStdString(), "Yaesu FT-991 (1035, Stable)");
    EXPECT_EQ(Get<QComboBox>("Device")->currentText(), "/dev/serial/by-id/usb-Silicon_Labs_CP2105 Dual-if00");
    EXPECT_EQ(Get<QComboBox>("Baud")->currentText(), "38400");
    EXPECT_EQ(Get<QSpinBox>("Port")->value(), 4540);
    // The host matters only for a server that is already running; the tests below see the field
    // enabled once such a server is picked.
    EXPECT_FALSE(Get<QLineEdit>("Host")->isEnabled());
    // The device is not on this machine: said, but not refused, as the radio may be plugged in later.
    EXPECT_TRUE(Get<QLabel>("DeviceProblem")->text().contains("does not exist"));
    EXPECT_TRUE(Ok()->isEnabled());
}

TEST_F(RigSetupDialogTest, PickingARadioByTypingAndEnter) {
    // Default settings bring no radio, so Ok stays disabled and the problem label asks for a model
    // until the filter finds one.
    Open(RigLinkSettings{});
    Pick("OwnRigctld");
    EXPECT_FALSE(Ok()->isEnabled());
    EXPECT_EQ(Get<QLabel>("ModelProblem")->text(), "Choose the radio model.");

    auto* filter = Get<QLineEdit>("ModelFilter");
    filter->setFocus();
    QTest::keyClicks(filter, "yaesu ft-991");
    // Matching ignores case, and the single row left becomes the current one without a click or an
    // arrow key.
    EXPECT_EQ(ShownModels(), 1);
    EXPECT_EQ(ChosenModelText().toStdString(), "Yaesu FT-991 (1035, Stable)");
    // With "x" added nothing matches and Ok is refused; Backspace brings the one match back, so
    // that Return can accept it.
    QTest::keyClicks(filter, "x");
    EXPECT_EQ(ShownModels(), 0);
    EXPECT_FALSE(Ok()->isEnabled());
    QTest::keyClick(filter, Qt::Key_Backspace);
    QTest::keyClick(filter, Qt::Key_Return);

    ASSERT_EQ(applied.size(), 1U);
    EXPECT_EQ(applied[0].Model, 1035);
    // Choosing a model must not touch the host, which stays at its default.
    EXPECT_EQ(applied[0].Host, RigLinkSettings{}.Host);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(RigSetupDialogTest, ArrowKeysInTheFilterMoveThroughTheModelsShown) {
    Open(OwnRadio());
    auto* filter = Get<QLineEdit>("ModelFilter");
    filter->setFocus();
    QTest::keyClicks(filter, "yaesu ft-99");
    // Leaves "yaesu ft-9", which matches several models, so Down has another row to go to.
    QTest::keyClick(filter, Qt::Key_Backspace);
    const QString first = ChosenModelText();
    // The key goes to the filter but moves the list's current row. The focus has to stay in the
    // filter, so that typing can go on.
    QTest::keyClick(filter, Qt::Key_Down);
    EXPECT_NE(ChosenModelText(), first);
    EXPECT_TRUE(ChosenModelText().startsWith("Yaesu FT-99"));
    EXPECT_TRUE(filter->hasFocus());
}

TEST_F(RigSetupDialogTest, UsingARunningRigctldKeepsTheRadioForLater) {
    Open(OwnRadio());
    Pick("RunningRigctld");
    auto* host = Get<QLineEdit>("Host");
    EXPECT_TRUE(host->isEnabled());
    EXPECT_FALSE(Get<QListWidget>("Models")->isEnabled());
    // Typing replaces the selection; without it the address would be added to "shack-pi".
    host->selectAll();
    QTest::keyClicks(host, "10.0.0.7");
    Get<QSpinBox>("PollMs")->setValue(400);
    QTest::mouseClick(Ok(), Qt::LeftButton);

    // The whole struct is compared, so device, baud rate and port must come through untouched.
    // Only the model drops to 0, the value that goes with a running server.
    RigLinkSettings expected = OwnRadio();
    expected.Model = 0;
    expected.Host = "10.0.0.7";
    expected.PollMs = 400;
    ASSERT_EQ(applied.size(), 1U);
    EXPECT_EQ(applied[0], expected);
}

// flrig is a running server like rigctld: host and port; a port left at one server's default follows the
// choice, one of the operator's own stays.
TEST_F(RigSetupDialogTest, UsingARunningFlrigTakesHostAndPortAndItsDefaultPort) {
    Open(OwnRadio());
    auto* port = Get<QSpinBox>("Port");
    Pick("RunningFlrig");
    EXPECT_EQ(Get<QRadioButton>("RunningFlrig")->text(), "Use a running flrig");
    EXPECT_TRUE(Get<QLineEdit>("Host")->isEnabled());
    EXPECT_FALSE(Get<QListWidget>("Models")->isEnabled());
    // 4540 is neither server's default, so the switch to flrig leaves it alone.
    EXPECT_EQ(port->value(), 4540);
    // 4532 is rigctld's default port. Once rigctld is picked with it, going to flrig gives 12345
    // and going back gives 4532 again.
    port->setValue(4532);
    Pick("RunningRigctld");
    Pick("RunningFlrig");
    EXPECT_EQ(port->value(), 12345);
    Pick("RunningRigctld");
    EXPECT_EQ(port->value(), 4532);
    Pick("RunningFlrig");
    // An empty host blocks Ok, and the message names the server chosen; typing a host below lifts
    // the block.
    Get<QLineEdit>("Host")->clear();
    EXPECT_EQ(Get<QLabel>("HostProblem")->text(), "Enter the host that flrig runs on.");
    EXPECT_FALSE(Ok()->isEnabled());
    QTest::keyClicks(Get<QLineEdit>("Host"), "shack-pi");
    QTest::mouseClick(Ok(), Qt::LeftButton);

    // The host was cleared and typed again with the same text, so only server, model and port
    // differ from OwnRadio.
    RigLinkSettings expected = OwnRadio();
    expected.Server = "flrig";
    expected.Model = 0;
    expected.Port = 12345;
    ASSERT_EQ(applied.size(), 1U);
    EXPECT_EQ(applied[0], expected);

    // Opened again from the applied settings, to show that they lead back to the same choice and
    // set the title.
    Open(expected);
    EXPECT_EQ(dialog->windowTitle(), "flrig settings");
    EXPECT_TRUE(Get<QRadioButton>("RunningFlrig")->isChecked());
}

TEST_F(RigSetupDialogTest, CancelAndEscapeChangeNothing) {
    Open(OwnRadio());
    // Edits made before leaving give Escape something to discard.
    Get<QComboBox>("Device")->setEditText("/dev/ttyUSB3");
    Get<QComboBox>("Baud")->setCurrentIndex(0);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    Open(OwnRadio());
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                      Qt::LeftButton);
    // The list spans both dialogs, so this one check covers Escape and Cancel.
    EXPECT_TRUE(applied.empty());
}

// An operator who built a newer Hamlib beside the distribution's names its rigctld: the models are that
// program's own, and the choice is kept.
TEST_F(RigSetupDialogTest, TheModelsComeFromTheRigctldChosen) {
    // Removes the folder and the script in it when the test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString chosen = folder.filePath(QStringLiteral("rigctld"));
    {
        // The inner scope closes the file, so the script is completely written before the dialog
        // runs it.
        QFile script(chosen);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Stands in for a rigctld of another version: it answers only -l, with a heading and two
        // models, and exits with 1 on other arguments.
        script.write("#!/bin/sh\n[ \"$1\" = -l ] || exit 1\n"
                     "echo ' Rig #  Mfg                    Model                   Version         Status'\n"
                     "echo '  1035  Yaesu                  FT-991                  20240101.0      Stable'\n"
                     "echo '  9901  Homebrew               Shack Special           20240101.0      Alpha'\n");
    }
    // A newly created file has no execute permission, and without it the script could not be
    // started.
    QFile::setPermissions(chosen, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    RigLinkSettings current = OwnRadio();
    current.Rigctld = chosen.toStdString();
    Open(current);
    // Leaving the field with Tab, as an operator does, needs the dialog to have the keyboard.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* program = Get<QLineEdit>("RigctldProgram");
    EXPECT_EQ(program->text(), chosen);
    // Two rows are the script's; the heading is not taken for a model.
    EXPECT_EQ(Get<QListWidget>("Models")->count(), 2);
    EXPECT_EQ(ChosenModelText().toStdString(), "Yaesu FT-991 (1035, Stable)");

    // Emptied: the installed rigctld's models, the radio still chosen.
    program->setFocus();
    program->selectAll();
    QTest::keyClick(program, Qt::Key_Delete);
    QTest::keyClick(program, Qt::Key_Tab);
    // Leaving the field reloads the list, and the chosen radio has to be found again in the new
    // rows.
    EXPECT_EQ(Get<QListWidget>("Models")->count(), InstalledModelCount());
    EXPECT_EQ(ChosenModelText().toStdString(), "Yaesu FT-991 (1035, Stable)");

    // A program that is not there is named.
    const QString missing = folder.filePath(QStringLiteral("bin/rigctld"));
    program->setFocus();
    QTest::keyClicks(program, missing);
    QTest::keyClick(program, Qt::Key_Tab);
    EXPECT_EQ(Get<QListWidget>("Models")->count(), 0);
    EXPECT_TRUE(Get<QLabel>("ModelProblem")->text().contains(missing))
        << Get<QLabel>("ModelProblem")->text().toStdString();

    program->setFocus();
    // The missing path is still in the field and has to be replaced; before that path was typed,
    // the field was already empty.
    program->selectAll();
    QTest::keyClicks(program, chosen);
    QTest::keyClick(program, Qt::Key_Tab);
    ASSERT_EQ(Get<QListWidget>("Models")->count(), 2);
    QTest::mouseClick(Ok(), Qt::LeftButton);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].Rigctld, chosen.toStdString());
    // No model was picked again after the list went empty, so 1035 has to come back by itself with
    // the script's list.
    EXPECT_EQ(applied[0].Model, 1035);
}

TEST_F(RigSetupDialogTest, TestReportsTheFrequencyOrTheExactFailure) {
    RigLinkSettings dummy;
    dummy.Model = 1; // Hamlib's dummy radio needs no device
    Open(dummy);
    EXPECT_EQ(TestResultAfterClick(), "Frequency: 145000000 Hz");

    // Listening without a port number lets the system pick a free one. Closing the server then
    // leaves a port where nobody listens, so a connection is refused at once instead of running
    // into a timeout.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const int freePort = closed.serverPort();
    closed.close();
    Pick("RunningRigctld");
    Get<QLineEdit>("Host")->setText("127.0.0.1");
    Get<QSpinBox>("Port")->setValue(freePort);
    EXPECT_EQ(TestResultAfterClick(), "The test failed: rig_open: error = 127.0.0.1:" +
                                          std::to_string(freePort) + " Connection refused");

    Pick("RunningFlrig");
    Get<QSpinBox>("Port")->setValue(freePort);
    // For flrig the message has only the socket's reason, without the rig_open text and address
    // that the rigctld failure carries.
    EXPECT_EQ(TestResultAfterClick(), "The test failed: Connection refused");

    Pick("OwnRigctld");
    Get<QComboBox>("Device")->setEditText("/dev/tarvex-no-such-port");
    EXPECT_EQ(TestResultAfterClick(),
              "The radio's serial device /dev/tarvex-no-such-port does not exist; is the "
              "radio connected and switched on?");
    // None of the clicks on Test may apply the settings; that is left to Ok.
    EXPECT_TRUE(applied.empty());
}

// One change of radio, from the model set up before to the one the filter finds. Without a power
// value the dialog must report no power choice, and the label text is then empty.
struct PowerChoiceCase {
    const char* name;
    int current; // the radio set up before
    // Has to make the wanted model the current row. The space at the end of "yaesu ftdx-10 "
    // matters: without it the text would match the FTDX-101D as well.
    const char* filter;
    std::optional<RadioPower> power;
    const char* shown;
};

// gtest finds this by argument-dependent lookup. The cases are instantiated without a name
// generator, so tests are only numbered and this name tells failures apart.
void PrintTo(const PowerChoiceCase& choice, std::ostream* out) {
    *out << choice.name;
}

// Has no full stop of its own: the label texts below end with one, which the dialog adds.
const char* const KenwoodNote =
    "rigctld's own power read would change this radio's power, so the panel reads it with raw CAT";
// A raw answer length counts the whole reply: "PC035;" is 6 characters. The Ft991Menu048 case
// starts from 3073 because starting from 1035 would be no change of radio, which is what
// SameRadioKeepsThePowerSettings checks.
const PowerChoiceCase PowerChoiceCases[] = {
    {"IcomThroughTheServer", 1035, "icom ic-7300", RadioPower{PowerMode::Server, "", 0, ""},
     "Power: through rigctld's own control, in watts."},
    {"KenwoodRawPc", 1035, "kenwood ts-590sg", RadioPower{PowerMode::RawCat, "PC", 6, KenwoodNote},
     "Power: raw CAT PC, answer length 6. rigctld's own power read would change this radio's power, so the "
     "panel reads it with raw CAT."},
    {"ElecraftRawPc", 1035, "elecraft k3", RadioPower{PowerMode::RawCat, "PC", 6, KenwoodNote},
     "Power: raw CAT PC, answer length 6. rigctld's own power read would change this radio's power, so the "
     "panel reads it with raw CAT."},
    // Not named Kenwood, but of Hamlib's Kenwood back end.
    {"FlexRadioRawPc", 1035, "flexradio 6xxx", RadioPower{PowerMode::RawCat, "PC", 6, KenwoodNote},
     "Power: raw CAT PC, answer length 6. rigctld's own power read would change this radio's power, so the "
     "panel reads it with raw CAT."},
    {"Ftdx101dRawPc", 1035, "yaesu ftdx-101d", RadioPower{PowerMode::RawCat, "PC", 6, ""},
     "Power: raw CAT PC, answer length 6."},
    {"Ftdx10RawPc", 1035, "yaesu ftdx-10 ", RadioPower{PowerMode::RawCat, "PC", 6, ""},
     "Power: raw CAT PC, answer length 6."},
    {"Ft991Menu048", 3073, "yaesu ft-991", RadioPower{PowerMode::RawCat, "EX048", 9, ""},
     "Power: raw CAT EX048, answer length 9."},
    {"SameRadioKeepsThePowerSettings", 1035, "yaesu ft-991", std::nullopt, ""},
    {"OlderYaesuKeepsThePowerSettings", 1035, "yaesu ft-817", std::nullopt, ""},
    {"UnknownMakerKeepsThePowerSettings", 1035, "hamlib dummy", std::nullopt, ""},
};

// Adds GetParam to the dialog fixture, which stays usable for the plain TEST_F tests.
class RigSetupPowerTest : public RigSetupDialogTest, public ::testing::WithParamInterface<PowerChoiceCase> {};

// Another radio picked from the list brings its family's power settings, said below the list; Ok hands
// them on with the link settings.
TEST_P(RigSetupPowerTest, AnotherRadioBringsItsPowerSettings) {
    RigLinkSettings current = OwnRadio();
    current.Model = GetParam().current;
    Open(current);
    auto* filter = Get<QLineEdit>("ModelFilter");
    filter->setFocus();
    QTest::keyClicks(filter, GetParam().filter);
    // Without a match the label would be empty too, and the cases that expect no power settings
    // would pass without having chosen a radio.
    ASSERT_NE(ChosenModelText(), QString());
    EXPECT_EQ(Get<QLabel>("PowerChoice")->text().toStdString(), GetParam().shown);
    QTest::keyClick(filter, Qt::Key_Return);
    ASSERT_EQ(applied.size(), 1U);
    // ElementsAre with one value also demands that the choice was reported exactly once.
    if (GetParam().power)
        EXPECT_THAT(powerChoices, ::testing::ElementsAre(*GetParam().power));
    else
        EXPECT_TRUE(powerChoices.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RigSetupPowerTest, ::testing::ValuesIn(PowerChoiceCases));

// A running rigctld or flrig names no radio: the power settings stay as they are.
TEST_F(RigSetupDialogTest, ARunningServerKeepsThePowerSettings) {
    RigLinkSettings current = OwnRadio();
    // Starting from another radio makes the TS-590SG a real change, one that would bring power
    // settings by itself; picking the running server afterwards has to withdraw them.
    current.Model = 3073;
    Open(current);
    auto* filter = Get<QLineEdit>("ModelFilter");
    filter->setFocus();
    QTest::keyClicks(filter, "kenwood ts-590sg");
    Pick("RunningRigctld");
    EXPECT_TRUE(Get<QLabel>("PowerChoice")->isHidden());
    QTest::mouseClick(Ok(), Qt::LeftButton);
    ASSERT_EQ(applied.size(), 1U);
    EXPECT_TRUE(powerChoices.empty());
}

struct PowerTestCase {
    test::TestRadio radio;
    const char* result;
};

// Failure messages show the Hamlib model number, such as 1035, instead of the raw bytes of the
// struct.
void PrintTo(const PowerTestCase& radio, std::ostream* out) {
    *out << radio.radio.HamlibModel();
}

class RigSetupPowerReadTest : public RigSetupDialogTest,
                              public ::testing::WithParamInterface<PowerTestCase> {};

// "Test" on a simulated radio that rigctl opens itself: the power is read with the raw CAT command of the
// radio's family, never with rigctl's own power read, which sets a Kenwood to its lowest and highest power.
TEST_P(RigSetupPowerReadTest, TestAlsoReadsThePowerWithTheFamilysCommand) {
    test::SimulatedRadio radio(GetParam().radio.Simulated());
    // The Test button's rigctl opens the radio's device itself, so the simulator's rigctld must
    // let go of it first.
    radio.KillRigctld();
    // The 35 W in the expected results comes from here, and the check at the end looks for the
    // same value.
    radio.SetPower(35);
    // Another radio than the one the running link uses, on another device.
    Open(OwnRadio());
    auto* filter = Get<QLineEdit>("ModelFilter");
    filter->setFocus();
    // The filter searches the whole row text, so the number works too. The bracket and comma
    // around it, as in "(1035,", keep longer numbers with the same digits from matching.
    QTest::keyClicks(filter, QStringLiteral("(%1,").arg(GetParam().radio.HamlibModel()));
    Get<QComboBox>("Device")->setEditText(QString::fromStdString(radio.Directory() + "/radio.pty"));
    EXPECT_EQ(TestResultAfterClick(), GetParam().result);
    // These would set the lowest and highest power; merely asking for it sends "PC;" without
    // digits.
    for (const std::string& command : radio.TraceCommands())
        EXPECT_TRUE(command != "PC000;" && command != "PC255;") << command;
    // The simulator's own state shows that reading left the power at 35 W.
    EXPECT_EQ(radio.StateValue("power"), "035");
}

INSTANTIATE_TEST_SUITE_P(
    Radios, RigSetupPowerReadTest,
    ::testing::Values(PowerTestCase{test::Ft991, "Frequency: 14074000 Hz, power: 35 W"},
                      PowerTestCase{test::Ts590sg, "Frequency: 14074000 Hz, power: 35 W"},
                      PowerTestCase{test::Ftdx101d, "Frequency: 14074000 Hz, power: 35 W"},
                      // Icom CAT is binary: the test reads the frequency only.
                      PowerTestCase{test::Ic7300, "Frequency: 14074000 Hz"}));

struct ReadsCase {
    const char* name;
    const char* refused; // the command catsim refuses, without its ';'; "": none
    bool ownRigctld;     // the radio of the program's running rigctld, else a running rigctld
    // The label's whole text: the frequency, then the reads that work before "yes" and, after a
    // semicolon, the refused one before "no".
    const char* result;
};

void PrintTo(const ReadsCase& reads, std::ostream* out) {
    *out << reads.name;
}

class RigSetupReadsTest : public RigSetupDialogTest, public ::testing::WithParamInterface<ReadsCase> {};

// "Test" through a rigctld says which of the panel's reads work on the radio: the simulated FTDX-101D behind
// a real rigctld, refusing one command. Through the program's own daemon the power is asked too, with the
// radio family's raw command.
TEST_P(RigSetupReadsTest, TestSaysWhichReadsWork) {
    test::SimulatedRadio radio(test::Ftdx101d.Simulated());
    // An empty string stands for a radio that answers everything, so nothing is passed to Refuse.
    if (*GetParam().refused != '\0')
        radio.Refuse(GetParam().refused);
    RigLinkSettings current = radio.LinkSettings();
    // The model tells the dialog the radio's family, and so which raw command asks for the power;
    // the device is what the program's own rigctld has to open.
    if (GetParam().ownRigctld) {
        current.Model = test::Ftdx101d.HamlibModel();
        current.Device = radio.Directory() + "/radio.pty";
    }
    Open(current);
    // Picked explicitly, so that the case does not depend on which choice the dialog opened with.
    if (!GetParam().ownRigctld)
        Pick("RunningRigctld");
    EXPECT_EQ(TestResultAfterClick(), GetParam().result);
}

// Each refused command moves just its own read to "no": "FB" takes VFO B out of the list and
// leaves the rest at "yes". In the last case power is in neither group, because it was not asked.
// The lambda names the tests after their cases; gtest requires such names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RigSetupReadsTest,
    ::testing::Values(ReadsCase{"EveryRead", "", true,
                                "Frequency: 14074000 Hz\nfrequency, mode, split, VFO, VFO B, power: yes"},
                      ReadsCase{"Mode", "MD0", true,
                                "Frequency: 14074000 Hz\nfrequency, split, VFO, VFO B, power: yes; mode: no"},
                      ReadsCase{"VfoB", "FB", true,
                                "Frequency: 14074000 Hz\nfrequency, mode, split, VFO, power: yes; VFO B: no"},
                      ReadsCase{"Power", "PC", true,
                                "Frequency: 14074000 Hz\nfrequency, mode, split, VFO, VFO B: yes; power: no"},
                      // A running rigctld names no radio: its power command is not known here.
                      ReadsCase{"ModeThroughARunningRigctld", "MD0", false,
                                "Frequency: 14074000 Hz\nfrequency, split, VFO, VFO B: yes; mode: no"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace tarvex
