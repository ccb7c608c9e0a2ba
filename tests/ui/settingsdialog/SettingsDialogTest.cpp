#include "settings/IntegerText.h"
#include "settings/dialog/Unit2.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using PowerTexts = std::array<std::string, PowerButtonValues::Count>;

const QColor InactiveCaption(0xBF, 0xCD, 0xDB);

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm2>(
            settings,
            [this] {
                ++powerMeterCalls;
                settingsSeenByPowerMeter = settings;
                if (powerMeterFails)
                    throw ConversionError("");
            },
            [this](const std::exception& error) { errors.emplace_back(error.what()); });
    }

    template <class Control> Control* Find(const std::string& name) const {
        auto* control = form->findChild<Control*>(QString::fromStdString(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QLineEdit* Edit(const std::string& name) const { return Find<QLineEdit>(name); }
    QLineEdit* PowerEdit(int tag) const { return Edit("Edit" + std::to_string(tag + 4)); }

    void Show() {
        form->Present();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The offscreen platform keeps a hidden window as its focus window and so never activates it again when
    // it is shown again; another window taking the focus meanwhile, as on a desktop, avoids that.
    void WaitUntilDismissed() {
        EXPECT_FALSE(form->isVisible());
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    }
    void Hide() {
        form->hide();
        WaitUntilDismissed();
    }

    PowerTexts ShownPower() const {
        PowerTexts texts;
        for (int tag = 1; tag <= PowerButtonValues::Count; ++tag)
            texts.at(tag - 1) = PowerEdit(tag)->text().toStdString();
        return texts;
    }
    void SetShownPower(const PowerTexts& texts) {
        for (int tag = 1; tag <= PowerButtonValues::Count; ++tag)
            PowerEdit(tag)->setText(QString::fromStdString(texts.at(tag - 1)));
    }

    static void Focus(QWidget* control) {
        control->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(control->hasFocus()) << control->objectName().toStdString();
    }
    static void Retype(QLineEdit* edit, const char* text) {
        Focus(edit);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    static std::string FocusedName() {
        const QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName().toStdString() : "(nothing)";
    }
    static void PressTab() {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    void ClickOk() const { QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton); }

    RigSettings settings;
    std::unique_ptr<TForm2> form;
    bool powerMeterFails = false;
    int powerMeterCalls = 0;
    RigSettings settingsSeenByPowerMeter;
    std::vector<std::string> errors;
};

TEST_F(SettingsDialogTest, WindowIsAFixedSettingsDialog) {
    Show();
    EXPECT_EQ(form->windowTitle(), "Settings");
    EXPECT_EQ(form->size(), QSize(355, 214));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->pos(), QPoint(694, 356));
}

TEST_F(SettingsDialogTest, ControlsSitInTheirParentsAtTheirPlaces) {
    struct Placed {
        const char* name;
        const char* parent;
        QRect place;
    };
    const Placed sized[] = {
        {"GroupBox2", "Form2", {8, 0, 337, 73}},    {"StaticText2", "GroupBox2", {8, 18, 62, 17}},
        {"Edit2", "GroupBox2", {72, 15, 57, 21}},   {"CheckBox1", "GroupBox2", {136, 16, 121, 18}},
        {"Edit1", "GroupBox2", {264, 15, 57, 21}},  {"Edit3", "GroupBox2", {88, 44, 33, 21}},
        {"Edit4", "GroupBox2", {192, 44, 17, 21}},  {"CheckBox2", "GroupBox2", {216, 46, 117, 18}},
        {"GroupBox3", "Form2", {8, 80, 337, 57}},   {"Edit5", "GroupBox3", {8, 16, 25, 21}},
        {"Edit6", "GroupBox3", {48, 16, 25, 21}},   {"Edit7", "GroupBox3", {88, 16, 25, 21}},
        {"Edit8", "GroupBox3", {128, 16, 25, 21}},  {"Edit9", "GroupBox3", {168, 16, 25, 21}},
        {"Edit10", "GroupBox3", {208, 16, 25, 21}}, {"Edit11", "GroupBox3", {248, 16, 25, 21}},
        {"GroupBox1", "Form2", {8, 144, 193, 65}},  {"Label5", "Form2", {224, 144, 113, 13}},
        {"Label6", "Form2", {224, 160, 105, 17}},   {"Button1", "Form2", {208, 184, 65, 25}},
        {"Button2", "Form2", {280, 184, 65, 25}},
    };
    for (const auto& [name, parent, place] : sized) {
        SCOPED_TRACE(name);
        const auto* control = Find<QWidget>(name);
        EXPECT_EQ(control->parentWidget()->objectName(), parent);
        EXPECT_EQ(control->geometry(), place);
    }
    // These are as large as their text.
    const std::tuple<const char*, const char*, QPoint> fitted[] = {
        {"Label2", "GroupBox2", {8, 48}},        {"Label1", "GroupBox2", {128, 48}},
        {"Label4", "GroupBox3", {280, 20}},      {"RadioButton1", "GroupBox1", {16, 16}},
        {"RadioButton2", "GroupBox1", {16, 40}},
    };
    for (const auto& [name, parent, place] : fitted) {
        SCOPED_TRACE(name);
        const auto* control = Find<QWidget>(name);
        EXPECT_EQ(control->parentWidget()->objectName(), parent);
        EXPECT_EQ(control->pos(), place);
        EXPECT_EQ(control->size(), control->sizeHint());
    }
}

TEST_F(SettingsDialogTest, ControlsCarryTheirTexts) {
    const std::pair<const char*, const char*> texts[] = {
        {"GroupBox2", "TxPower Command properties"},
        {"StaticText2", "Get TxPWR"},
        {"CheckBox1", "Same as  Set TxPWR"},
        {"Label2", "Answer Length"},
        {"Label1", "End symbol"},
        {"CheckBox2", "Server's control"},
        {"GroupBox3", "Set Power buttons value"},
        {"Label4", "Watts"},
        {"GroupBox1", "Split Command when VFO-B is active"},
        {"RadioButton1", "Send normal"},
        {"RadioButton2", "Send inverted"},
        {"Label5", "Tarvex Version 1.01"},
        {"Label6", "Tarvex contributors"},
        {"Button1", "Ok"},
        {"Button2", "Cancel"},
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        const auto* control = Find<QWidget>(name);
        EXPECT_EQ(control->property(control->inherits("QGroupBox") ? "title" : "text").toString(), text);
    }
    // The families whose power rigctld does not read, FlexRadio's among them.
    EXPECT_EQ(Find<QCheckBox>("CheckBox2")->toolTip(),
              "Read and set the power in watts through the rig server's own power control (rigctld or flrig; "
              "OmniRig has none) instead of the raw commands. rigctld does not read it on radios of Hamlib's "
              "Kenwood back end (Kenwood, Elecraft, FlexRadio and others): that read sets the radio to its "
              "lowest and highest power.");
    EXPECT_TRUE(Find<QLabel>("StaticText2")->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(Find<QLabel>("Label6")->font().bold());
    EXPECT_FALSE(Find<QLabel>("Label5")->font().bold());
}

TEST_F(SettingsDialogTest, EditsLimitTypingAndPowerEditsCarryTheirTags) {
    const std::tuple<const char*, int, int> edits[] = {
        {"Edit2", 8, 0}, {"Edit1", 8, 0},  {"Edit3", 3, 0},  {"Edit4", 1, 0},
        {"Edit5", 3, 1}, {"Edit6", 3, 2},  {"Edit7", 3, 3},  {"Edit8", 3, 4},
        {"Edit9", 3, 5}, {"Edit10", 3, 6}, {"Edit11", 3, 7},
    };
    settings.SetHeader = "PC"; // so that Edit1 takes typing
    Show();
    for (const auto& [name, maxLength, tag] : edits) {
        SCOPED_TRACE(name);
        QLineEdit* edit = Edit(name);
        EXPECT_EQ(edit->maxLength(), maxLength);
        EXPECT_EQ(edit->property("tag").toInt(), tag);
        Retype(edit, "123456789");
        EXPECT_EQ(edit->text().size(), maxLength);
    }
}

// The two radio buttons are one stop, as on Windows: the checked one; arrow keys move between them.
TEST_F(SettingsDialogTest, TabVisitsTheControlsInOrder) {
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        settings.Inverted = inverted;
        Show();
        const std::string splitStop = inverted ? "RadioButton2" : "RadioButton1";
        Focus(Find<QWidget>(splitStop));
        const std::vector<std::string> expected{
            "Edit2", "Edit1", "Edit3", "CheckBox1", "Edit4", "CheckBox2", "Button1", "Button2",
            "Edit5", "Edit6", "Edit7", "Edit8",     "Edit9", "Edit10",    "Edit11",  splitStop};
        std::vector<std::string> visited;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            PressTab();
            visited.push_back(FocusedName());
        }
        EXPECT_EQ(visited, expected);
        Hide();
    }
}

TEST_F(SettingsDialogTest, ShowingLoadsEveryField) {
    settings = {.SetHeader = "PC",
                .GetHeader = "PC0",
                .Terminator = "#",
                .StrLen = 12,
                .Inverted = false,
                .PButton = {},
                .Mode = PowerMode::Server};
    settings.PButton[1] = "5";
    settings.PButton[7] = "200";
    Show();
    const std::pair<const char*, const char*> texts[] = {{"Edit2", "PC0"}, {"Edit1", "PC"}, {"Edit3", "12"},
                                                         {"Edit4", "#"},   {"Edit5", "5"},  {"Edit6", "100"},
                                                         {"Edit11", "200"}};
    for (const auto& [name, text] : texts)
        EXPECT_EQ(Edit(name)->text(), text) << name;
    EXPECT_TRUE(Find<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("RadioButton2")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("CheckBox2")->isChecked());
}

TEST_F(SettingsDialogTest, SameHeaderBoxFollowsTheHeadersWhenShown) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"EX048", "EX048", true},
        {"EX048", "EX049", false},
        {"EX048", "ex048", false},
        {"", "", true},
    };
    for (const auto& [getHeader, setHeader, same] : cases) {
        SCOPED_TRACE(std::string(getHeader) + "/" + setHeader);
        settings.GetHeader = getHeader;
        settings.SetHeader = setHeader;
        Hide();
        Show();
        QLineEdit* edit1 = Edit("Edit1");
        EXPECT_EQ(Find<QCheckBox>("CheckBox1")->isChecked(), same);
        EXPECT_EQ(edit1->isReadOnly(), same);
        EXPECT_EQ(edit1->palette().color(QPalette::Base),
                  same ? InactiveCaption : form->palette().color(QPalette::Base));
        EXPECT_EQ(edit1->text(), setHeader);
    }
}

TEST_F(SettingsDialogTest, SameHeaderBoxCopiesOnlyWhenClicked) {
    settings.SetHeader = "PC";
    Show();
    auto* sameHeader = Find<QCheckBox>("CheckBox1");
    QLineEdit* edit1 = Edit("Edit1");
    QLineEdit* edit2 = Edit("Edit2");

    QTest::mouseClick(sameHeader, Qt::LeftButton);
    EXPECT_TRUE(sameHeader->isChecked());
    EXPECT_EQ(edit1->text(), "EX048");
    EXPECT_TRUE(edit1->isReadOnly());
    EXPECT_EQ(edit1->palette().color(QPalette::Base), InactiveCaption);

    Retype(edit2, "AB1");
    EXPECT_EQ(edit1->text(), "EX048");

    QTest::mouseClick(sameHeader, Qt::LeftButton);
    EXPECT_FALSE(edit1->isReadOnly());
    EXPECT_EQ(edit1->palette().color(QPalette::Base), form->palette().color(QPalette::Base));
    EXPECT_EQ(edit1->text(), "EX048");
}

struct OrderingCase {
    const char* name;
    PowerTexts shown;
    int leftTag;
    const char* typed;
    PowerTexts expected;
};

TEST_F(SettingsDialogTest, LeavingAPowerEditOrdersTheWattages) {
    const OrderingCase cases[] = {
        {"lowers to the smallest after",
         {"100", "20", "50", "10", "60", "80", "90"},
         2,
         "20",
         {"10", "10", "10", "10", "60", "80", "90"}},
        {"a small last value lowers all",
         {"100", "100", "100", "100", "100", "100", "100"},
         7,
         "5",
         {"5", "5", "5", "5", "5", "5", "5"}},
        {"values are never raised",
         {"3", "100", "100", "100", "100", "100", "100"},
         7,
         "5",
         {"3", "5", "5", "5", "5", "5", "5"}},
        {"an emptied edit is restored first",
         {"10", "20", "30", "40", "50", "60", "70"},
         3,
         "",
         {"10", "20", "40", "40", "50", "60", "70"}},
        {"a non-number is restored first",
         {"10", "20", "30", "40", "50", "60", "70"},
         1,
         "x",
         {"20", "20", "30", "40", "50", "60", "70"}},
        {"number forms keep their text",
         {"$10", "20", "30", "40", "50", "60", " 7"},
         1,
         "$10",
         {" 7", " 7", " 7", " 7", " 7", " 7", " 7"}},
    };
    settings.PButton[1] = "20";
    settings.PButton[3] = "100";
    const RigSettings applied = settings;
    Show();
    for (const auto& [name, shown, leftTag, typed, expected] : cases) {
        SCOPED_TRACE(name);
        SetShownPower(shown);
        Retype(PowerEdit(leftTag), typed);
        PressTab();
        EXPECT_EQ(ShownPower(), expected);
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(settings, applied) << "leaving a field applies nothing";
}

TEST_F(SettingsDialogTest, AnotherNonNumericPowerEditStopsTheOrdering) {
    Show();
    SetShownPower({"50", "abc", "30", "20", "10", "5", "1"});
    Retype(PowerEdit(1), "");
    PressTab();
    EXPECT_EQ(errors, std::vector<std::string>{"'abc' is not a valid integer value"});
    EXPECT_EQ(ShownPower(), (PowerTexts{"100", "abc", "30", "20", "10", "5", "1"}));
}

TEST_F(SettingsDialogTest, OkAppliesEveryFieldThenShowsThePowerMeter) {
    Show();
    QTest::mouseClick(Find<QCheckBox>("CheckBox1"), Qt::LeftButton);
    Retype(Edit("Edit2"), "PC");
    Retype(Edit("Edit1"), "PC0");
    Retype(Edit("Edit3"), "$0C");
    Retype(Edit("Edit4"), "#");
    QTest::mouseClick(Find<QCheckBox>("CheckBox2"), Qt::LeftButton);
    QTest::mouseClick(Find<QRadioButton>("RadioButton1"), Qt::LeftButton);
    SetShownPower({"5", "10", "20", "40", "60", "80", "100"});
    ClickOk();

    RigSettings expected{.SetHeader = "PC0",
                         .GetHeader = "PC",
                         .Terminator = "#",
                         .StrLen = 12,
                         .Inverted = false,
                         .PButton = {},
                         .Mode = PowerMode::Server};
    for (int tag = 1; tag <= PowerButtonValues::Count; ++tag)
        expected.PButton[tag] = ShownPower().at(tag - 1);
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(powerMeterCalls, 1);
    EXPECT_EQ(settingsSeenByPowerMeter, expected);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(errors.empty());
}

TEST_F(SettingsDialogTest, OkValidatesTheFocusedPowerEditFirst) {
    Show();
    Retype(PowerEdit(7), "5");
    ClickOk();
    EXPECT_EQ(ShownPower(), (PowerTexts{"5", "5", "5", "5", "5", "5", "5"}));
    for (int tag = 1; tag <= PowerButtonValues::Count; ++tag)
        EXPECT_EQ(settings.PButton[tag], "5") << tag;
    EXPECT_FALSE(form->isVisible());
}

TEST_F(SettingsDialogTest, OkWithANonNumericAnswerLengthAppliesOnlyTheHeaders) {
    Show();
    QTest::mouseClick(Find<QCheckBox>("CheckBox1"), Qt::LeftButton);
    Retype(Edit("Edit2"), "PC");
    Retype(Edit("Edit1"), "PC0");
    Retype(Edit("Edit3"), "x");
    Retype(Edit("Edit4"), "#");
    Retype(PowerEdit(7), "200");
    ClickOk();

    EXPECT_EQ(errors, std::vector<std::string>{"'x' is not a valid integer value"});
    EXPECT_EQ(settings, (RigSettings{.SetHeader = "PC0", .GetHeader = "PC", .PButton = {}}));
    EXPECT_EQ(powerMeterCalls, 0);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SettingsDialogTest, FailingPowerMeterIsReportedWithTheValuesInForce) {
    powerMeterFails = true;
    Show();
    Retype(Edit("Edit4"), "#");
    Retype(PowerEdit(1), "7");
    ClickOk();

    EXPECT_EQ(errors, std::vector<std::string>{"'' is not a valid integer value"});
    EXPECT_EQ(settings.Terminator, "#");
    EXPECT_EQ(settings.PButton[1], "7");
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SettingsDialogTest, CancelAndTheCloseBoxApplyNothing) {
    const std::pair<const char*, std::function<void(TForm2&)>> dismissals[] = {
        {"Cancel",
         [](TForm2& dialog) {
             QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
         }},
        {"close box", [](TForm2& dialog) { dialog.close(); }},
    };
    for (const auto& [name, dismiss] : dismissals) {
        SCOPED_TRACE(name);
        Show();
        Retype(Edit("Edit2"), "PC");
        Retype(Edit("Edit3"), "12");
        Retype(PowerEdit(1), "7");
        QTest::mouseClick(Find<QRadioButton>("RadioButton1"), Qt::LeftButton);
        dismiss(*form);

        WaitUntilDismissed();
        EXPECT_EQ(settings, RigSettings{});
        EXPECT_EQ(powerMeterCalls, 0);
        Show();
        EXPECT_EQ(Edit("Edit2")->text(), "EX048");
        EXPECT_EQ(Edit("Edit3")->text(), "9");
        EXPECT_EQ(PowerEdit(1)->text(), "100");
        EXPECT_TRUE(Find<QRadioButton>("RadioButton2")->isChecked());
        Hide();
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(SettingsDialogTest, ClosingWithFocusInAPowerEditDoesNotValidateIt) {
    Show();
    SetShownPower({"100", "abc", "100", "100", "100", "100", "100"});
    Retype(PowerEdit(1), "");
    form->close();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(PowerEdit(1)->text(), "");
}

TEST_F(SettingsDialogTest, PresentingAShownDialogKeepsItsFields) {
    Show();
    Retype(Edit("Edit3"), "12");
    settings.StrLen = 20;
    Show();
    EXPECT_EQ(Edit("Edit3")->text(), "12");
}

TEST_F(SettingsDialogTest, StoredValuesLongerThanTheTypingLimitSurviveOk) {
    settings = {.SetHeader = "EX0480001",
                .GetHeader = "EX0480002",
                .Terminator = ";;",
                .StrLen = 1000,
                .PButton = {}};
    settings.PButton[7] = "1500";
    const RigSettings stored = settings;
    Show();
    ClickOk();
    EXPECT_EQ(settings, stored);
    EXPECT_TRUE(errors.empty());
}

} // namespace
} // namespace tarvex
