#include "tests/support/TestApplication.h"

#include <QApplication>

namespace {

// The dialogs need a widget application for the whole test program.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new tarvex::test::ApplicationEnvironment([](int& argc, char** argv) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QApplication>(argc, argv);
    }));

} // namespace
