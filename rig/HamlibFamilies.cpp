#include "rig/HamlibFamilies.h"

#include <algorithm>
#include <array>

namespace tarvex {

namespace {

constexpr FamilyPower RawCat(std::string_view header, int answerLength) {
    return {.throughServer = false, .header = header, .answerLength = answerLength};
}

constexpr FamilyPower ThroughServer() {
    return {.throughServer = true, .header = {}, .answerLength = 0};
}

// The power menu and command of Yaesu's current text CAT differ from model to model; older Yaesu CAT is
// binary. The FT-991's menu is the panel's default.
constexpr std::array YaesuModels{
    ModelPower{1035, RawCat("EX048", 9)}, // FT-991
    ModelPower{1040, RawCat("PC", 6)},    // FTDX-101D
    ModelPower{1042, RawCat("PC", 6)},    // FTDX-10
    ModelPower{1044, RawCat("PC", 6)},    // FTDX-101MP
};

const std::array Families{
    HamlibFamily{.backend = 1,
                 .name = "Yaesu",
                 .radios = "Yaesu and Vertex Standard",
                 .powerReadSetsRadio = false,
                 .power = std::nullopt,
                 .models = YaesuModels},
    // The Kenwood back end learns the power range by setting the radio to its lowest and then its highest
    // power (PC000; PC255;): on every read in Hamlib 4.5, on the first read and after each change of mode
    // from 4.6 on. The radios it drives speak Kenwood's text CAT, whose power command is PC.
    HamlibFamily{.backend = 2,
                 .name = "Kenwood",
                 .radios = "Kenwood, Elecraft, FlexRadio and others",
                 .powerReadSetsRadio = true,
                 .power = RawCat("PC", 6),
                 .models = {}},
    // CI-V is binary: only the server can read it.
    HamlibFamily{.backend = 3,
                 .name = "Icom",
                 .radios = "Icom, Xiegu and others that speak CI-V",
                 .powerReadSetsRadio = false,
                 .power = ThroughServer(),
                 .models = {}},
};

} // namespace

std::optional<FamilyPower> HamlibFamily::PowerOf(int model) const {
    const auto listed = std::ranges::find(models, model, &ModelPower::model);
    return listed != models.end() ? listed->power : power;
}

std::string HamlibFamily::Described() const {
    return "Hamlib's " + std::string(name) + " back end (" + std::string(radios) + ")";
}

std::span<const HamlibFamily> HamlibFamilies() {
    return Families;
}

const HamlibFamily* FamilyOfModel(int model) {
    const auto family = std::ranges::find(Families, model / HamlibModelsPerBackend, &HamlibFamily::backend);
    return family != Families.end() ? &*family : nullptr;
}

} // namespace tarvex
