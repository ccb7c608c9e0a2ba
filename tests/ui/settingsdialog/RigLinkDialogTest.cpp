/*
 * Drives the link settings dialog for a server that is already running, from opening to Ok or
 * Cancel. The fixture opens it on known values and catches what comes out of its two callbacks:
 * settings in `applied`, exceptions in `errors`. Tests edit the fields, click a button and then
 * compare these lists with the dialog's result and visibility. Setting `applyFails` makes the
 * first callback throw, which leads to the second.
 */
#include "settings/dialog/RigLinkDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvex {
namespace {

// The dialog's callbacks write into the fixture's members, and `applyFails` is read at the moment
// of applying, so a test may set it after the dialog has opened.
class RigLinkDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        current.Server = "rigctld";
        current.Host = "shack-pi";
        current.Port = 4533;
        current.PollMs = 500;
        dialog = std::make_unique<RigLinkDialog>(
            current,
            [this](const RigLinkSettings& settings) {
                // Thrown before the push, so a failed apply leaves `applied` empty.
                if (applyFails)
                    throw std::runtime_error("rigctld is not reachable at radio:4534");
                applied.push_back(settings);
            },
            [this](const std::exception& error) { errors.emplace_back(error.what()); });
        dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    QLineEdit* Host() const { return dialog->findChild<QLineEdit*>(QStringLiteral("Host")); }
    QLabel* HostProblem() const { return dialog->findChild<QLabel*>(QStringLiteral("HostProblem")); }
    QSpinBox* Port() const { return dialog->findChild<QSpinBox*>(QStringLiteral("Port")); }
    QSpinBox* PollMs() const { return dialog->findChild<QSpinBox*>(QStringLiteral("PollMs")); }
    QPushButton* Button(QDialogButtonBox::StandardButton which) const {
        return dialog->findChild<QDialogButtonBox*>()->button(which);
    }

    // The host is typed over the selected old text as an operator would do it; the numbers are set
    // directly, which clamps them to the spin boxes' ranges.
    void Edit(const QString& host, int port, int pollMs) const {
        Host()->selectAll();
        QTest::keyClicks(Host(), host);
        Port()->setValue(port);
        PollMs()->setValue(pollMs);
    }

    RigLinkSettings current;
    std::unique_ptr<RigLinkDialog> dialog;
    bool applyFails = false;
    std::vector<RigLinkSettings> applied;
    std::vector<std::string> errors;
};

TEST_F(RigLinkDialogTest, ShowsTheCurrentValuesWithinTheirRanges) {
    EXPECT_EQ(dialog->windowTitle(), "rigctld settings");
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(Host()->text(), "shack-pi");
    EXPECT_EQ(Port()->value(), 4533);
    EXPECT_EQ(PollMs()->value(), 500);
    EXPECT_EQ(Port()->minimum(), 1);
    EXPECT_EQ(Port()->maximum(), 65535);
    EXPECT_EQ(PollMs()->minimum(), 50);
    EXPECT_EQ(PollMs()->maximum(), 10000);
    EXPECT_TRUE(HostProblem()->isHidden());
    EXPECT_TRUE(Button(QDialogButtonBox::Ok)->isEnabled());
}

// The whole struct is compared, so Server, which Edit does not touch, must come through unchanged
// as well.
TEST_F(RigLinkDialogTest, OkHandsTheEditedValuesOverAndCloses) {
    Edit(QStringLiteral("192.168.1.20"), 4534, 100);
    QTest::mouseClick(Button(QDialogButtonBox::Ok), Qt::LeftButton);

    ASSERT_EQ(applied.size(), 1U);
    EXPECT_EQ(applied[0],
              (RigLinkSettings{.Server = "rigctld", .Host = "192.168.1.20", .Port = 4534, .PollMs = 100}));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
}

// Names and IPv4 or IPv6 addresses pass. An empty host, or one with a space, tab, line break or
// control character, does not; 0x7f is DEL, which lies above the printable ASCII characters.
TEST_F(RigLinkDialogTest, HostsThatCannotBeLookedUpAreRefused) {
    const std::pair<QString, bool> hosts[] = {
        {QStringLiteral("localhost"), true},
        {QStringLiteral("rig.example.org"), true},
        {QStringLiteral("::1"), true},
        {QStringLiteral("10.0.0.7"), true},
        {QString(), false},
        {QStringLiteral("rig host"), false},
        {QStringLiteral(" localhost"), false},
        {QStringLiteral("rig\thost"), false},
        {QStringLiteral("rig\nhost"), false},
        {QStringLiteral("rig") + QChar(0x7f), false},
        {QStringLiteral("rig") + QChar(0x01), false},
    };
    for (const auto& [host, acceptable] : hosts) {
        SCOPED_TRACE(host.toStdString());
        Host()->setText(host);
        // Three signs must agree for each host: with "rig host" Ok is off, the problem label is
        // shown and it has a text; with "::1" all three are the other way round.
        EXPECT_EQ(Button(QDialogButtonBox::Ok)->isEnabled(), acceptable);
        EXPECT_EQ(HostProblem()->isHidden(), acceptable);
        EXPECT_EQ(HostProblem()->text().isEmpty(), acceptable);
    }
}

// The exception must not escape from the click: its text arrives in `errors` once, and the dialog
// stays open with the operator's input.
TEST_F(RigLinkDialogTest, FailingApplyIsReportedAndTheDialogStaysOpen) {
    applyFails = true;
    Edit(QStringLiteral("radio"), 4534, 250);
    QTest::mouseClick(Button(QDialogButtonBox::Ok), Qt::LeftButton);

    EXPECT_EQ(errors, std::vector<std::string>{"rigctld is not reachable at radio:4534"});
    EXPECT_TRUE(dialog->isVisible());
}

// The fields are changed first, so that an empty `applied` shows the edits were dropped.
TEST_F(RigLinkDialogTest, CancelAppliesNothing) {
    Edit(QStringLiteral("radio"), 4534, 250);
    QTest::mouseClick(Button(QDialogButtonBox::Cancel), Qt::LeftButton);

    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
} // namespace tarvex
