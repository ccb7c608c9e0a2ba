#include "app/ProgramPath.h"
#include "app/TarvexApplication.h"
#include "app/Unit1.h"
#include "rig/ParamCodes.h"
#include "settings/SettingsLocation.h"
#include "tests/support/PanelFixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const QColor Black(Qt::black);
const QColor Red(Qt::red);
const QColor Lime(0x00FF00);
const QColor Yellow(Qt::yellow);
const QColor White(Qt::white);

// One run of the program's main window against the in-memory rig and a settings file of its own.
class MainWindowTest : public PanelTest {
protected:
    std::shared_ptr<TestRigServer> server = std::make_shared<TestRigServer>();

    void Start() { Build(InMemoryServer(server)); }
    void StartShown() { ASSERT_NO_FATAL_FAILURE(BuildShown(InMemoryServer(server))); }

    QLabel& Label(const char* name) { return Get<QLabel>(name); }
    QMenu& Menu() { return Get<QMenu>("PopupMenu1"); }
    QAction& MenuItem(const char* name) { return Find<QAction>(Menu(), name); }
    std::vector<std::string> Writes() const {
        std::vector<std::string> writes;
        for (const std::string& call : server->calls)
            if (call.starts_with("set "))
                writes.push_back(call);
        return writes;
    }
};

// --- Look ---

struct LabelDesign {
    const char* name;
    QRect place;
    const char* text;
    QColor textColour;
    int pixelSize;
    bool lcd;
};

TEST_F(MainWindowTest, LabelsSitAtTheirDesignPlacesWithTheirContentsColoursAndFonts) {
    Start();
    const LabelDesign designs[] = {
        {"Label1", {164, 25, 28, 13}, "SPLIT", Lime, 11, false},
        {"Label7", {200, 27, 81, 9}, "Split +Status", Lime, 11, true},
        {"Label2", {40, 30, 118, 25}, "2F.req.nA", Lime, 29, true},
        {"Label6", {200, 38, 81, 17}, "2F.req.nB", Lime, 19, true},
        {"Label3", {0, 43, 33, 13}, "VFO-A", White, 11, false},
        {"Label8", {164, 43, 32, 13}, "VFO-B", Red, 11, false},
    };
    for (const LabelDesign& design : designs) {
        SCOPED_TRACE(design.name);
        QLabel& label = Label(design.name);
        // The boxes stay; a text wider than its box in a substitute font is drawn condensed or smaller.
        EXPECT_EQ(label.geometry(), design.place);
        EXPECT_EQ(label.text(), design.text);
        EXPECT_EQ(TextColour(label), design.textColour);
        EXPECT_EQ(BackgroundColour(label), Black);
        EXPECT_TRUE(label.autoFillBackground());
        EXPECT_LE(label.font().pixelSize(), design.pixelSize);
        EXPECT_GE(label.font().pixelSize(), design.pixelSize - 2);
        EXPECT_TRUE(label.font().bold());
        const QString family = QFontInfo(label.font()).family();
        if (design.lcd)
            EXPECT_EQ(family, LcdFontFamily);
        else
            EXPECT_THAT(family.toStdString(), ::testing::AnyOf("Segoe UI", "Liberation Sans", "DejaVu Sans"));
    }
    EXPECT_TRUE(Label("Label6").alignment() & Qt::AlignHCenter);
}

struct ButtonDesign {
    const char* name;
    QRect place;
    const char* caption;
    int tag;
};

TEST_F(MainWindowTest, ButtonsAndTheBarSitAtTheirDesignPlaces) {
    Start();
    const ButtonDesign designs[] = {
        {"Button1", {0, 8, 41, 17}, "5W", 1},           {"Button2", {40, 8, 41, 17}, "10W", 2},
        {"Button3", {80, 8, 41, 17}, "20W", 3},         {"Button4", {120, 8, 41, 17}, "40W", 4},
        {"Button5", {160, 8, 41, 17}, "60W", 5},        {"Button6", {200, 8, 41, 17}, "80W", 6},
        {"Button7", {240, 8, 41, 17}, "100W", 7},       {"Button8", {0, 56, 73, 17}, "<< -1kHz", 0},
        {"Button9", {72, 56, 65, 17}, "< -100 Hz", 0},  {"Button10", {136, 56, 73, 17}, "100Hz+ >", 0},
        {"Button11", {208, 56, 73, 17}, "1kHz+ >>", 0},
    };
    for (const ButtonDesign& design : designs) {
        SCOPED_TRACE(design.name);
        auto& button = Get<QPushButton>(design.name);
        EXPECT_EQ(button.geometry(), design.place);
        EXPECT_EQ(button.text(), design.caption);
        EXPECT_EQ(button.property("tag").toInt(), design.tag);
        EXPECT_EQ(button.font().pixelSize(), 11);
    }

    auto& bar = Get<QProgressBar>("ProgressBar1");
    EXPECT_EQ(bar.geometry(), QRect(0, 0, 281, 9));
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 10000);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.toolTip(), "Hint");
}

TEST_F(MainWindowTest, IsABorderlessBlackStripInsideAThinFrame) {
    ASSERT_NO_FATAL_FAILURE(StartShown());
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    // Without a title bar, the title is what the taskbar shows: the program's title alone.
    EXPECT_EQ(form->windowTitle(), "Tarvex");
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_EQ(Get<QWidget>("ClientArea").size(), QSize(281, 73));
    EXPECT_EQ(Get<QWidget>("ClientArea").pos(), QPoint(TForm1::FrameWidth, TForm1::FrameWidth));
    EXPECT_EQ(form->size(), QSize(281 + 2 * TForm1::FrameWidth, 73 + 2 * TForm1::FrameWidth));

    // The frame is raised: lighter on the top and left edges than on the bottom and right ones.
    const QImage image = form->grab().toImage();
    EXPECT_GT(qGray(image.pixel(image.width() / 2, 0)),
              qGray(image.pixel(image.width() / 2, image.height() - 1)));
    EXPECT_EQ(image.pixelColor(TForm1::FrameWidth + 150, TForm1::FrameWidth + 27), Black); // bare background

    // "Follow Rig 2" shows only for a server with a second rig.
    EXPECT_FALSE(MenuItem("FollowRig2").isVisible());
    QList<QAction*> items;
    for (QAction* item : Menu().actions())
        if (item->isVisible())
            items.push_back(item);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "Always on top");
    EXPECT_EQ(items[1]->text(), "OmniRig settings");
    EXPECT_EQ(items[2]->text(), "Settings");
    EXPECT_EQ(items[3]->text(), "Exit");
    EXPECT_TRUE(items[0]->isCheckable());
}

// A named instance says whose panel it is: in the title the taskbar and a screen reader give the window, at
// the head of its menu, and in the title of its boxes. The rest of the menu stays as it is.
TEST_F(MainWindowTest, ANamedInstanceNamesItsRadioInTheTitleTheMenuAndItsBoxes) {
    auto& application = static_cast<TarvexApplication&>(*qApp);
    application.NameInstance("IC-7300");
    struct Unnamed {
        ~Unnamed() { QApplication::setApplicationDisplayName("Tarvex"); }
    } unnamed;
    form = std::make_unique<TForm1>(TForm1Dependencies{
        .settingsFile = settingsFile.Path(), .rigServers = InMemoryServer(server), .rigName = "IC-7300"});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    EXPECT_EQ(form->windowTitle(), "Tarvex (IC-7300)");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.get())->text(QAccessible::Name), "Tarvex (IC-7300)");
    QStringList items;
    for (QAction* item : Menu().actions())
        if (item->isVisible())
            items.push_back(item->isSeparator() ? "-" : item->text());
    EXPECT_EQ(items, QStringList({"IC-7300", "-", "Always on top", "OmniRig settings", "Settings", "Exit"}));
    EXPECT_FALSE(MenuItem("RigName1").isEnabled());

    server->FailOn("get Mode");
    Click("Button11");
    Click("Label6");
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].title, "Tarvex (IC-7300)");
}

// --- Start-up and shutdown ---

TEST_F(MainWindowTest, StartUpConnectsOnceArmsThePowerPollAndCreatesTheHiddenSettingsDialog) {
    // Started before the window arms its timers: the delay measured can only come out longer.
    QElapsedTimer clock;
    clock.start();
    Start();
    EXPECT_THAT(server->providerCalls,
                ElementsAre("GetActiveObject", "CreateInstance", "Advise", "QueryEngine"));
    EXPECT_EQ(server->SubscriberCount(), 1u);
    EXPECT_FALSE(Get<QWidget>("Form2").isVisible());
    EXPECT_THAT(server->calls, IsEmpty()); // nothing refreshes the panel before the first rig event
    EXPECT_EQ(Label("Label2").text(), "2F.req.nA");
    EXPECT_EQ(form->pos(), QPoint(500, 200)); // no file: the defaults

    // The first power query goes out after about 300 ms: "EX048;" with answer length 9, ending in ";".
    ASSERT_TRUE(WaitUntil([&] { return !server->sentCommands.empty(); }));
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_EQ(RigVariant::ByteArray("EX048;"), server->sentCommands[0].command);
    EXPECT_EQ(server->sentCommands[0].replyLength, 9);

    Finish();
    EXPECT_EQ(server->providerCalls.back(), "Unadvise");
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

TEST_F(MainWindowTest, StoredPlacementIsAppliedAndWrittenBackOnExit) {
    settingsFile.Write("[Position]\nLeft=120\nTop=340\nOnTop=1\n");
    ASSERT_NO_FATAL_FAILURE(StartShown());
    EXPECT_EQ(form->pos(), QPoint(120, 340));
    EXPECT_TRUE(MenuItem("OnTop1").isChecked());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);

    form->move(210, 320);
    MenuItem("OnTop1").trigger();
    Finish();
    EXPECT_EQ(settingsFile.Value("Position", "Left"), "210");
    EXPECT_EQ(settingsFile.Value("Position", "Top"), "320");
    EXPECT_EQ(settingsFile.Value("Position", "OnTop"), "0");
    EXPECT_EQ(settingsFile.Value("PowerCMD", "GetHeader"), "EX048");
}

// A user's name puts letters of any script into the folder of a portable copy or into XDG_CONFIG_HOME. The
// settings file lies there, takes a change made in the settings dialog and loads back the same.
TEST_F(MainWindowTest, KeepsItsSettingsInAFolderNamedInSeveralScripts) {
    for (const bool portable : {true, false}) {
        SCOPED_TRACE(portable ? "portable copy" : "XDG_CONFIG_HOME");
        QTemporaryDir temporary;
        const QString folder = temporary.filePath(QStringLiteral("Jiří Müller 山田"));
        ASSERT_TRUE(QDir().mkpath(folder + "/program"));
        const QString program = folder + "/program/tarvex";
        const QString settings =
            portable ? folder + "/program/RuzUzivezi.ini" : folder + "/tarvex/RuzUzivezi.ini";
        SettingsEnvironment environment;
        environment.variable = [&](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "XDG_CONFIG_HOME")
                return FileSystemPath(folder).string();
            return std::nullopt;
        };
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
        {
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Split]\nInverted=1\n[Position]\nLeft=120\nTop=340\n[Operator]\nCall=OK1ABC\n");
        }

        for (const bool change : {true, false}) {
            SCOPED_TRACE(change ? "first run: split inversion turned off in the settings dialog"
                                : "second run");
            form = std::make_unique<TForm1>(TForm1Dependencies{
                SettingsFilePath(FileSystemPath(program), environment), InMemoryServer(server)});
            form->show();
            EXPECT_EQ(form->pos(), QPoint(120, 340));
            MenuItem("Settings1").trigger();
            auto& dialog = Get<QWidget>("Form2");
            auto& normal = Find<QRadioButton>(dialog, "RadioButton1");
            EXPECT_EQ(normal.isChecked(), !change);
            if (change) {
                QTest::mouseClick(&normal, Qt::LeftButton);
                QTest::mouseClick(&Find<QPushButton>(dialog, "Button1"), Qt::LeftButton); // Ok
            }
            Finish();
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray saved = file.readAll();
            EXPECT_TRUE(saved.contains("Inverted=0")) << saved.toStdString();
            EXPECT_TRUE(saved.contains("Call=OK1ABC")) << saved.toStdString();
        }
    }
}

TEST_F(MainWindowTest, WithoutAServerItSaysSoQuitsAndStillWritesTheSettings) {
    server->creatable = false;
    Start();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "OmniRig is not installed");
    EXPECT_EQ(boxes.Boxes()[0].title, "Tarvex");
    EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::NoIcon);
    EXPECT_FALSE(Get<QWidget>("Form2").isVisible()); // start-up went on to its end

    // The quit was queued: the message loop ends as soon as it runs.
    form->show();
    QTimer::singleShot(20000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);

    Finish();
    EXPECT_EQ(settingsFile.Value("Position", "Left"), "500");
    EXPECT_EQ(settingsFile.Value("PowerButtons", "PButton7"), "100");
}

TEST_F(MainWindowTest, AnUnknownServerInTheSettingsIsNamedAndTheProgramQuits) {
    settingsFile.Write("[RigLink]\nServer=fldigi\n");
    Build();
    EXPECT_THAT(boxes.Texts(),
                ElementsAre("The rig server \"fldigi\" named in the settings file is not known"));
    form->show();
    QTimer::singleShot(20000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    Finish();
    EXPECT_EQ(settingsFile.Value("RigLink", "Server"), "fldigi");
}

TEST_F(MainWindowTest, ALoadErrorLeavesTheWindowAtItsDesignPlaceWithoutARigLink) {
    settingsFile.Write("[PowerButtons]\nPButton1=abc\nPButton2=20\n[Position]\nLeft=10\nTop=10\nOnTop=1\n");
    Start();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "'abc' is not a valid integer value.");
    EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(form->pos(), QPoint(958, 220)); // the design position
    EXPECT_FALSE(MenuItem("OnTop1").isChecked());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_THAT(server->providerCalls, IsEmpty());

    // No power poll runs, and what needs the rig says why it cannot act.
    form->show();
    QTest::qWait(600);
    EXPECT_THAT(server->calls, IsEmpty());
    Click("Button8");
    MenuItem("OmniRigsettings1").trigger();
    EXPECT_THAT(boxes.Texts(),
                ElementsAre("'abc' is not a valid integer value.",
                            "There is no rig link: the settings could not be loaded at start-up.",
                            "There is no rig link: the settings could not be loaded at start-up."));

    // Shutdown does not replace what the load could not read.
    Finish();
    EXPECT_EQ(settingsFile.Value("PowerButtons", "PButton1"), "abc");
    EXPECT_EQ(settingsFile.Value("Position", "Left"), "10");
    EXPECT_EQ(settingsFile.Value("Position", "OnTop"), "1");
}

TEST_F(MainWindowTest, ASaveErrorIsShownAndShutdownGoesOn) {
    // A settings file whose directory is a file: nothing can be read or written there.
    settingsFile.Write("");
    form = std::make_unique<TForm1>(
        TForm1Dependencies{settingsFile.Path() / "RuzUzivezi.ini", InMemoryServer(server)});
    Finish();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith("Unable to write to "))
        << boxes.Boxes()[0].text.toStdString();
    EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(server->providerCalls.back(), "Unadvise"); // the rig link was still let go
}

// --- Readout ---

TEST_F(MainWindowTest, ARigEventPutsTheReadoutOnTheControls) {
    settingsFile.Write("[PowerButtons]\nPButton7=90\n");
    Start();
    server->freqA = 14074000;
    server->freqB = 14075500;
    server->vfo = PM_VFOAB;
    server->split = PM_SPLITON;
    ASSERT_TRUE(server->RaiseParamsChange(1, 0));

    EXPECT_EQ(Label("Label2").text(), "14.074.00");
    EXPECT_EQ(Label("Label6").text(), "14.075.50");
    EXPECT_EQ(TextColour(Label("Label6")), Yellow);
    EXPECT_EQ(TextColour(Label("Label3")), Lime);
    EXPECT_EQ(TextColour(Label("Label8")), Red);
    EXPECT_EQ(TextColour(Label("Label1")), Red);
    EXPECT_EQ(Label("Label7").text(), "1.500 Hz");
    EXPECT_EQ(Get<QPushButton>("Button1").text(), "100W");
    EXPECT_EQ(Get<QPushButton>("Button7").text(), "90W");
    EXPECT_EQ(Get<QPushButton>("Button8").text(), "<< -1kHz");

    server->split = PM_SPLITOFF;
    server->vfo = PM_VFOBB;
    server->freqB = 14074000;
    ASSERT_TRUE(server->RaiseStatusChange(1));
    EXPECT_EQ(Label("Label7").text(), "OFF");
    EXPECT_EQ(TextColour(Label("Label7")), Lime);
    EXPECT_EQ(BackgroundColour(Label("Label7")), Black);
    EXPECT_EQ(TextColour(Label("Label1")), Lime);
    EXPECT_EQ(TextColour(Label("Label6")), Lime);
    EXPECT_EQ(TextColour(Label("Label3")), Red);
    EXPECT_EQ(TextColour(Label("Label8")), Lime);
}

TEST_F(MainWindowTest, OnlyRigOneParameterChangesButAnyStatusChangeRefresh) {
    Start();
    server->freqA = 7074000;
    ASSERT_TRUE(server->RaiseParamsChange(2, 0));
    EXPECT_THAT(server->calls, IsEmpty());
    EXPECT_EQ(Label("Label2").text(), "2F.req.nA");

    ASSERT_TRUE(server->RaiseStatusChange(2));
    EXPECT_EQ(Label("Label2").text(), " 7.074.00");
}

TEST_F(MainWindowTest, AFailingReadShowsTheStepsBeforeItAndNoErrorBox) {
    Start();
    server->freqA = 21074000;
    server->FailOn("get Vfo");
    EXPECT_FALSE(server->RaiseParamsChange(1, 0));
    EXPECT_EQ(Label("Label2").text(), "21.074.00");
    EXPECT_EQ(TextColour(Label("Label8")), Red); // unchanged
    EXPECT_EQ(Label("Label7").text(), "Split +Status");
    EXPECT_EQ(server->handlerErrors.size(), 1u);
    QTest::qWait(100);
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// Watches the split status label and keeps each change of its background with the time it happened.
class BackgroundRecorder : public QObject {
public:
    BackgroundRecorder(QWidget& label) : label_(label), last_(BackgroundColour(label)) {
        clock_.start();
        label.installEventFilter(this);
    }
    std::vector<std::pair<QColor, qint64>> changes;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange && BackgroundColour(label_) != last_) {
            last_ = BackgroundColour(label_);
            changes.emplace_back(last_, clock_.elapsed());
        }
        return false;
    }

private:
    QWidget& label_;
    QColor last_;
    QElapsedTimer clock_;
};

TEST_F(MainWindowTest, SplitBlinksInHalfSecondPhasesThatRepeatedRefreshesDoNotDisturb) {
    ASSERT_NO_FATAL_FAILURE(StartShown());
    server->split = PM_SPLITON;
    BackgroundRecorder recorder(Label("Label7"));
    ASSERT_TRUE(server->RaiseParamsChange(1, 0));

    // Refresh every 150 ms while the blink runs: each sets Timer1 to the 500 ms it already has.
    QTimer refresher;
    QObject::connect(&refresher, &QTimer::timeout, [&] { server->RaiseParamsChange(1, 0); });
    refresher.start(150);
    ASSERT_TRUE(WaitUntil([&] { return recorder.changes.size() >= 6; }, 15s));
    refresher.stop();

    const auto& changes = recorder.changes;
    EXPECT_GE(changes[0].second, 350); // the first half second keeps the colours it had
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(changes[i].first, i % 2 == 0 ? Red : Black);
        if (i > 0) {
            EXPECT_GE(changes[i].second - changes[i - 1].second, 350);
            EXPECT_LE(changes[i].second - changes[i - 1].second, 900);
        }
    }
    EXPECT_EQ(TextColour(Label("Label7")), changes.back().first == Red ? Black : Red);

    // Split off stops the blink with the status back to lime on black.
    server->split = PM_SPLITOFF;
    ASSERT_TRUE(server->RaiseParamsChange(1, 0));
    const std::size_t stoppedAt = recorder.changes.size();
    QTest::qWait(1200);
    EXPECT_LE(recorder.changes.size(), stoppedAt);
    EXPECT_EQ(BackgroundColour(Label("Label7")), Black);
    EXPECT_EQ(TextColour(Label("Label7")), Lime);
}

// --- Controls ---

struct ClickCase {
    const char* control;
    std::vector<std::string> writes;
};

void PrintTo(const ClickCase& click, std::ostream* out) {
    *out << click.control;
}

class MainWindowClickTest : public MainWindowTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(MainWindowClickTest, AClickReachesTheRig) {
    ASSERT_NO_FATAL_FAILURE(StartShown());
    Click(GetParam().control);
    EXPECT_THAT(Writes(), ElementsAreArray(GetParam().writes));
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

std::vector<std::string> OpenSplit(const char* freqB) {
    return {"set Vfo PM_VFOB", "set Mode 8388608", std::string("set FreqB ") + freqB, "set Vfo PM_VFOA",
            "set Split PM_SPLITON"};
}

INSTANTIATE_TEST_SUITE_P(Controls, MainWindowClickTest,
                         ::testing::Values(ClickCase{"Button8", OpenSplit("14073000")},
                                           ClickCase{"Button9", OpenSplit("14073900")},
                                           ClickCase{"Button10", OpenSplit("14074100")},
                                           ClickCase{"Button11", OpenSplit("14075000")},
                                           ClickCase{"Label2", {"set Vfo PM_VFOA"}},
                                           ClickCase{"Label3", {"set Vfo PM_VFOA"}},
                                           ClickCase{"Label6", {"set Vfo PM_VFOB"}},
                                           ClickCase{"Label8", {"set Vfo PM_VFOB"}},
                                           ClickCase{"Label1", {"set Split PM_SPLITOFF"}},
                                           ClickCase{"Label7", {"set Split PM_SPLITOFF"}}),
                         [](const auto& param) { return std::string(param.param.control); });

TEST_F(MainWindowTest, PowerButtonsSetThePowerOnceAReadingCameAndTheBarFollows) {
    ASSERT_NO_FATAL_FAILURE(StartShown());
    Click("Button3");
    EXPECT_THAT(server->sentCommands, IsEmpty()); // no reading yet

    ASSERT_TRUE(
        server->RaiseCustomReply(1, RigVariant::ByteArray("EX048;"), RigVariant::ByteArray("EX048050;")));
    auto& bar = Get<QProgressBar>("ProgressBar1");
    EXPECT_EQ(bar.value(), 700); // 50 W with every button at 100 W
    EXPECT_EQ(bar.toolTip(), "050 W");

    Click("Button1");
    ASSERT_FALSE(server->sentCommands.empty());
    EXPECT_EQ(server->sentCommands.back().command, RigVariant::ByteArray("EX048100;"));
}

// The server's power control on a server that has none (OmniRig): the bar's hint says so, and the polls go
// on without a box.
TEST_F(MainWindowTest, ServerPowerOnAServerWithoutItLeavesAHintAndNoBoxAtEachPoll) {
    settingsFile.Write("[PowerCMD]\nMode=server\n");
    ASSERT_NO_FATAL_FAILURE(StartShown());
    const auto reads = [&] { return std::count(server->calls.begin(), server->calls.end(), "ReadPower"); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads() >= 2; }, 5000)) << reads();
    EXPECT_EQ(Get<QProgressBar>("ProgressBar1").toolTip(),
              "This rig server has no power control of its own: choose the raw CAT commands in Settings");
    EXPECT_THAT(boxes.Texts(), IsEmpty());
    EXPECT_THAT(server->sentCommands, IsEmpty());
}

TEST_F(MainWindowTest, AnErrorFromAClickIsShownAndThePanelGoesOn) {
    ASSERT_NO_FATAL_FAILURE(StartShown());
    server->FailOn("get Mode");
    Click("Button11");
    Click("Label6");
    EXPECT_THAT(boxes.Texts(), ElementsAre("test server: get Mode failed."));
    EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.Boxes()[0].title, "Tarvex");
    EXPECT_THAT(Writes(), ElementsAre("set Vfo PM_VFOB"));
}

TEST_F(MainWindowTest, AfterALoadErrorTheMenuStillNamesTheServerOfTheSettingsFile) {
    const struct {
        const char* server;
        const char* caption;
    } cases[] = {{"", "rigctld settings"}, {"rigctld", "rigctld settings"}, {"omnirig", "OmniRig settings"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        const std::string serverLine = *c.server ? std::string("[RigLink]\nServer=") + c.server + "\n" : "";
        settingsFile.Write(serverLine + "[PowerButtons]\nPButton1=abc\n");
        Start();
        ASSERT_EQ(boxes.Boxes().size(), 1u) << "no load error";
        EXPECT_EQ(MenuItem("OmniRigsettings1").text(), c.caption);
        form.reset();
        settingsFile.Write("");
        boxes.Clear();
    }
}

// --- Frame, drag and menu ---

// The mouse goes to the window as the window system delivers it, so that Qt asks for the menu as it does for
// a real right click.
TEST_F(MainWindowTest, DraggingTheBareBackgroundWithAnyButtonMovesTheWindowButDraggingALabelDoesNot) {
    ASSERT_NO_FATAL_FAILURE(StartShown());
    QWidget& client = Get<QWidget>("ClientArea");
    const QPoint bare(150, 27);
    ASSERT_EQ(client.childAt(bare), nullptr);
    QWindow* window = form->windowHandle();

    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(button);
        const QPoint start = form->pos();
        const QPoint grip = client.mapTo(form.get(), bare);
        QTest::mousePress(window, button, {}, grip);
        QTest::mouseMove(window, grip + QPoint(30, 12));
        QTest::mouseRelease(window, button, {}, grip + QPoint(30, 12) - (form->pos() - start));
        ASSERT_TRUE(WaitUntil([&] { return form->pos() != start; }, 2s)) << "the window did not move";
        EXPECT_EQ(form->pos(), start + QPoint(30, 12));
        QTest::qWait(50);
        EXPECT_FALSE(Menu().isVisible()) << "a drag opened the menu";
    }

    const QPoint moved = form->pos();
    const QPoint onLabel = Label("Label2").mapTo(form.get(), QPoint(5, 5));
    QTest::mousePress(window, Qt::LeftButton, {}, onLabel);
    QTest::mouseMove(window, onLabel + QPoint(35, 15));
    QTest::mouseRelease(window, Qt::LeftButton, {}, onLabel + QPoint(35, 15));
    QTest::qWait(50);
    EXPECT_EQ(form->pos(), moved);
}

TEST_F(MainWindowTest, AlwaysOnTopTogglesTheWindowAndItsCheckMark) {
    ASSERT_NO_FATAL_FAILURE(StartShown());
    QAction& onTop = MenuItem("OnTop1");
    onTop.trigger();
    EXPECT_TRUE(onTop.isChecked());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->isVisible());
    onTop.trigger();
    EXPECT_FALSE(onTop.isChecked());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, MenuOpensTheServersDialogTheSettingsAndExits) {
    ASSERT_NO_FATAL_FAILURE(StartShown());
    // A right click that does not move opens the menu, on the bare background as on a label.
    const std::pair<const char*, QPoint> places[] = {{"ClientArea", {150, 27}}, {"Label2", {5, 5}}};
    for (const auto& [where, point] : places) {
        SCOPED_TRACE(where);
        const QPoint start = form->pos();
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {},
                          Get<QWidget>(where).mapTo(form.get(), point));
        EXPECT_TRUE(WaitUntil([&] { return Menu().isVisible(); }, 2s));
        EXPECT_EQ(form->pos(), start);
        Menu().hide();
    }

    MenuItem("OmniRigsettings1").trigger();
    EXPECT_EQ(server->dialogVisible, true);

    MenuItem("Settings1").trigger();
    EXPECT_TRUE(Get<QWidget>("Form2").isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // the panel is not blocked
    Get<QWidget>("Form2").hide();

    MenuItem("close1").trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

} // namespace
} // namespace tarvex::test
