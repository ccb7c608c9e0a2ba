// The main() of every test program: GoogleTest's, plus the rule that under CI a skipped test fails. A test
// that needs a display, a user or a disk state sets it up itself; a skip there means it could not, and a CI
// run must not pass without having run it.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// CI runners spell it differently (true, True, TRUE, 1, yes).
bool UnderCi() {
    const char* value = std::getenv("CI");
    if (value == nullptr)
        return false;
    std::string ci(value);
    std::transform(ci.begin(), ci.end(), ci.begin(), [](unsigned char c) { return std::tolower(c); });
    return ci == "true" || ci == "1" || ci == "yes";
}

class SkipsFail : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (test.result()->Skipped())
            ADD_FAILURE() << "skipped under CI=" << std::getenv("CI") << ": a CI run must run every test";
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    if (UnderCi())
        ::testing::UnitTest::GetInstance()->listeners().Append(new SkipsFail);
    return RUN_ALL_TESTS();
}
