#pragma once

#include <QCoreApplication>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace tarvex::test {

class VirtualDisplay;

// The one application object a Qt test program needs, made before its first test and ended after its last.
// Tests that want a real X display (no platform named, or xcb) and are given none get an Xvfb of their own.
class ApplicationEnvironment : public ::testing::Environment {
public:
    using Factory = std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)>;

    explicit ApplicationEnvironment(Factory make);
    ~ApplicationEnvironment() override;

    void SetUp() override;
    void TearDown() override;

private:
    Factory make_;
    int argc_ = 1;
    char name_[16] = "tarvex_tests";
    std::array<char*, 2> argv_{name_, nullptr};
    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<QCoreApplication> application_;
};

} // namespace tarvex::test
