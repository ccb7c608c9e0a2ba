#include "rig/HamlibFamilies.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// Hamlib's model numbers: the back end times 1000, plus the model's own number.
TEST(HamlibFamiliesTest, AModelBelongsToTheFamilyOfItsThousand) {
    struct Case {
        int model;
        int backend; // 0: no family known
    };
    const Case cases[] = {{1, 0},    {2, 0},    {999, 0},  {1000, 1}, {1999, 1},  {2000, 2}, {2036, 2},
                          {2999, 2}, {3000, 3}, {3999, 3}, {4000, 0}, {23001, 0}, {-2036, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const HamlibFamily* family = FamilyOfModel(c.model);
        EXPECT_EQ(family != nullptr ? family->backend : 0, c.backend);
    }
}

// A model listed with its own power settings is one of its family's, or it would never be found there.
TEST(HamlibFamiliesTest, EachListedModelIsOfItsFamily) {
    for (const HamlibFamily& family : HamlibFamilies())
        for (const ModelPower& model : family.models) {
            SCOPED_TRACE(model.model);
            EXPECT_EQ(FamilyOfModel(model.model), &family);
        }
}

} // namespace
} // namespace tarvex
