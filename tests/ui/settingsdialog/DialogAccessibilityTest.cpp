// The settings and rig setup dialogs with a screen reader and the keyboard: every field is named, Tab goes
// down the dialog, Enter is Ok and Escape is Cancel.
#include "settings/dialog/RigLinkDialog.h"
#include "settings/dialog/Unit2.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tarvex {
namespace {

// What a screen reader calls the control: a name of its own, else the label beside it (Qt on Linux leaves a
// combo box's name to its label and names it by its current text). Its group box labels it too, but says
// only what the group is.
std::string SpokenName(QWidget* control) {
    // Qt gives no interface for a null control, so a field that was not found reads "(none)" here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    if (accessible == nullptr)
        return "(none)";
    if (!control->accessibleName().isEmpty())
        return control->accessibleName().toStdString();
    // Relations are searched for the first label that is not a group box; a control with nothing
    // but its group box around it counts as unlabelled.
    for (const auto& [label, relation] : accessible->relations(QAccessible::Label))
        if (label->role() != QAccessible::Grouping)
            return label->text(QAccessible::Name).toStdString();
    return "(unlabelled)";
}

// Gives the object name, not the spoken one, so that a tab order can be compared with the names
// the dialog code uses.
std::string FocusedName() {
    const QWidget* focused = QApplication::focusWidget();
    return focused == nullptr ? "(nothing)" : focused->objectName().toStdString();
}

// Runs the settings dialog on default settings and counts the calls of its power meter callback.
// The error callback drops what it gets, so a failed apply would show only through the settings,
// the count or a dialog left open.
class SettingsDialogKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm2>(
            settings, [this] { ++powerMeterCalls; }, [](const std::exception&) {});
        form->Present();
        // Keys go to the focused widget of the application, and there is none until the window is
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    QLineEdit* Edit(const std::string& name) const {
        return form->findChild<QLineEdit*>(QString::fromStdString(name));
    }
    // The old text is selected first, so the typed characters replace it rather than being added
    // to it.
    void Type(const std::string& edit, const char* text) {
        Edit(edit)->setFocus(Qt::TabFocusReason);
        Edit(edit)->selectAll();
        QTest::keyClicks(Edit(edit), text);
    }
    // Needs a focused widget, so a test calls Type or sets the focus before it.
    void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    RigSettings settings;
    std::unique_ptr<TForm2> form;
    int powerMeterCalls = 0;
};

TEST_F(SettingsDialogKeysTest, EveryFieldIsNamed) {
    const std::pair<const char*, const char*> fields[] = {
        {"Edit2", "Get TxPWR"},
        {"Edit1", "Set TxPWR"},
        {"Edit3", "Answer Length"},
        {"Edit4", "End symbol"},
        {"CheckBox2", "Power through the rig server's own control"},
        {"Edit5", "Power button 1, watts"},
        {"Edit11", "Power button 7, watts"},
    };
    for (const auto& [field, name] : fields)
        EXPECT_EQ(SpokenName(form->findChild<QWidget*>(field)), name) << field;
}

// One edit is changed, yet after Enter the value is expected under each tag from 1 to Count. The
// hidden form and the single power meter call show that Enter went the whole way of Ok.
TEST_F(SettingsDialogKeysTest, EnterInAPowerEditValidatesItAndAppliesAsOkDoes) {
    Type("Edit11", "5");
    Press(Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
    for (int tag = 1; tag <= PowerButtonValues::Count; ++tag)
        EXPECT_EQ(settings.PButton[tag], "5") << tag;
    EXPECT_EQ(powerMeterCalls, 1);
}

// Takes both ways out of one form: Escape from the edit, then Return with the Cancel button
// focused, which must press that button and not Ok.
TEST_F(SettingsDialogKeysTest, EscapeAndEnterOnCancelApplyNothing) {
    Type("Edit2", "FC");
    Press(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());

    form->Present();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Type("Edit2", "FC");
    form->findChild<QPushButton*>("Button2")->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
    // Neither "FC" got through: this is the value the default settings started with, and the call
    // count covers both rounds.
    EXPECT_EQ(settings.GetHeader, "EX048");
    EXPECT_EQ(powerMeterCalls, 0);
}

// Each Open builds a new dialog, while `applied` keeps growing, so a test can reopen and still see
// whether anything more was handed over.
class RigSetupDialogKeysTest : public ::testing::Test {
protected:
    void Open(const RigLinkSettings& current) {
        dialog = std::make_unique<RigLinkDialog>(
            current, [this](const RigLinkSettings& settings) { applied.push_back(settings); },
            [](const std::exception&) {});
        dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    template <typename Control> Control* Get(const char* name) const {
        return dialog->findChild<Control*>(QString::fromLatin1(name));
    }

    std::unique_ptr<RigLinkDialog> dialog;
    std::vector<RigLinkSettings> applied;
};

TEST_F(RigSetupDialogKeysTest, EveryFieldIsNamedAndTabGoesDownTheDialog) {
    RigLinkSettings own;
    own.Model = 1; // Hamlib's dummy radio
    Open(own);
    const std::pair<QWidget*, const char*> fields[] = {
        {Get<QLineEdit>("ModelFilter"), "Radio"},
        {Get<QListWidget>("Models"), "Radio model"},
        {Get<QComboBox>("Device"), "Serial device"},
        {Get<QComboBox>("Baud"), "Speed"},
        {Get<QLineEdit>("Host"), "Host"},
        {Get<QSpinBox>("Port"), "Port"},
        {Get<QSpinBox>("PollMs"), "Poll interval"},
    };
    // A missing field would stop the test in this message, as the object name is read from the
    // pointer.
    for (const auto& [field, name] : fields)
        EXPECT_EQ(SpokenName(field), name) << field->objectName().toStdString();

    // Host is off while Tarvex starts rigctld itself.
    Get<QWidget>("OwnRigctld")->setFocus(Qt::TabFocusReason);
    std::vector<std::string> visited;
    // Eight steps for the eight names expected below. The focus is noted after each Tab, so the
    // starting radio button is not in the list.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(FocusedName());
    }
    // The Ok button's name is asked of the button box instead of being spelled out here.
    const QDialogButtonBox* buttons = dialog->findChild<QDialogButtonBox*>();
    const std::vector<std::string> expected{
        "ModelFilter", "Models",
        "Device",      "Baud",
        "Port",        "PollMs",
        "TestButton",  buttons->button(QDialogButtonBox::Ok)->objectName().toStdString()};
    EXPECT_EQ(visited, expected);
}

// The keys are sent to the Host edit and not to a button, so the dialog itself has to turn them
// into Ok and Cancel. The count stays at one after the second dialog because Escape hands nothing
// over.
TEST_F(RigSetupDialogKeysTest, EnterIsOkAndEscapeIsCancel) {
    RigLinkSettings running;
    running.Host = "shack-pi";
    Open(running);
    QTest::keyClick(Get<QLineEdit>("Host"), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].Host, "shack-pi");

    Open(running);
    QTest::keyClick(Get<QLineEdit>("Host"), Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(applied.size(), 1u);
}

} // namespace
} // namespace tarvex
