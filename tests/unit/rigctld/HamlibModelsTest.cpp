#include "rig/rigctld/HamlibModels.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tarvex {
namespace {

std::string StoredListing() {
    std::ifstream file(TARVEX_RIGCTL_LIST_SAMPLE);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

const HamlibModel* Find(const std::vector<HamlibModel>& models, int number) {
    const auto it =
        std::find_if(models.begin(), models.end(), [&](const HamlibModel& m) { return m.number == number; });
    return it == models.end() ? nullptr : &*it;
}

TEST(HamlibModelsTest, ReadsEveryModelOfTheStoredListing) {
    const std::string listing = StoredListing();
    const auto models = ParseRigList(listing);
    // One line per model below the header.
    EXPECT_EQ(models.size(), static_cast<std::size_t>(std::count(listing.begin(), listing.end(), '\n') - 1));

    struct Case {
        int number;
        HamlibModel expected;
    };
    const Case cases[] = {
        {1, {1, "Hamlib", "Dummy", "Stable"}},
        {2, {2, "Hamlib", "NET rigctl", "Stable"}},              // a blank inside the model name
        {5, {5, "TRXManager", "TRXManager 5.7.630+", "Stable"}}, // digits and signs
        {1035, {1035, "Yaesu", "FT-991", "Stable"}},
    };
    for (const Case& c : cases) {
        const HamlibModel* model = Find(models, c.number);
        ASSERT_NE(model, nullptr) << c.number;
        EXPECT_EQ(*model, c.expected) << c.number;
    }
    EXPECT_TRUE(std::all_of(models.begin(), models.end(), [](const HamlibModel& m) {
        return m.number > 0 && !m.maker.empty() && !m.name.empty() && !m.status.empty();
    }));
}

TEST(HamlibModelsTest, SkipsWhatIsNotAModelLine) {
    const std::string listing =
        " Rig #  Mfg                    Model                   Version         Status      Macro\n"
        "\n"
        "  junk\n"
        "  1035  Yaesu                  FT-991                  20230109.15     Stable      X\n"
        "    -3  Yaesu                  FT-1                    1               Stable      X\n"
        "  2000  AVeryLongMakerNameThatRunsOnModelOverItsColumn 1           Beta        X\n"
        "  2001  Kenwood                TS-2000                 1\n";
    EXPECT_EQ(ParseRigList(listing), (std::vector<HamlibModel>{{1035, "Yaesu", "FT-991", "Stable"}}));
    EXPECT_TRUE(ParseRigList("no header here\n  1  Hamlib  Dummy  1  Stable\n").empty());
    EXPECT_TRUE(ParseRigList("").empty());
}

} // namespace
} // namespace tarvex
