#include "app/ErrorBox.h"

#include "tests/support/PanelFixture.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace tarvex::test {
namespace {

struct TextCase {
    const char* message;
    const char* shown;
};

void PrintTo(const TextCase& text, std::ostream* out) {
    *out << '"' << text.message << '"';
}

class ErrorBoxTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ErrorBoxTextTest, AddsAFullStopOnlyAfterCharactersThatSortAfterIt) {
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    ::testing::Values(TextCase{"OmniRig is not installed", "OmniRig is not installed."},
                      TextCase{"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
                      TextCase{"Done.", "Done."}, TextCase{"Really?", "Really?."}, TextCase{"3", "3."},
                      TextCase{"Ends in a comma,", "Ends in a comma,"},
                      TextCase{"Ends in a dash-", "Ends in a dash-"},
                      TextCase{"Ends in a quote'", "Ends in a quote'"},
                      TextCase{"Ends in a slash/", "Ends in a slash/."},
                      TextCase{"100 \xC2\xB0", "100 \xC2\xB0."}, TextCase{"", ""}));

TEST(ErrorBox, IsTitledWithTheApplicationAndCarriesTheStopIcon) {
    MessageBoxWatcher boxes;
    ShowErrorBox("Unable to write to /x");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, "Tarvex");
    EXPECT_EQ(boxes.Boxes()[0].text, "Unable to write to /x.");
    EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Critical);
}

TEST(ErrorBox, GuardShowsWhatAHandlerLetsThroughAndGoesOn) {
    MessageBoxWatcher boxes;
    bool after = false;
    Guarded([] { throw std::runtime_error("rig went away"); })();
    RunGuarded([] { throw 42; });
    RunGuarded([&] { after = true; });
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"rig went away.", "An unknown error occurred."}));
    EXPECT_TRUE(after);
}

} // namespace
} // namespace tarvex::test
