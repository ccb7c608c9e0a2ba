#include "tests/support/TestRadios.h"

#include "tools/catsim/RadioModels.h"

#include <stdexcept>

namespace tarvex::test {

int TestRadio::HamlibModel() const {
    const catsim::RadioModel* model = catsim::FindRadioModel(catsimName);
    if (model == nullptr)
        throw std::runtime_error("catsim has no radio " + std::string(catsimName));
    return model->hamlibModel;
}

std::string TestRadio::RawCatPowerKeys() const {
    if (powerHeader.empty())
        throw std::runtime_error(std::string(catsimName) + " has no raw text power command");
    const std::string header(powerHeader);
    return "SetHeader=" + header + "\nGetHeader=" + header +
           "\nTerminator=;\nStrLen=" + std::to_string(powerAnswerLength) + "\n";
}

SimulatedRadio::Options TestRadio::Simulated() const {
    SimulatedRadio::Options options;
    options.radio = catsimName;
    return options;
}

} // namespace tarvex::test
