#include <QApplication>
#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Widgets need one QApplication for the whole test program.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_.data()); }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[32] = "settings_dialog_tests";
    std::array<char*, 2> argv_{name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
