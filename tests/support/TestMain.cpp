// The main() of every test program: GoogleTest's, plus the rule that under CI a skipped test fails. A test
// that needs a display, a user or a disk state sets it up itself; a skip there means it could not, and a CI
// run must not pass without having run it.
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string_view>

namespace {

bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && (std::string_view(ci) == "true" || std::string_view(ci) == "1");
}

class SkipsFail : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (test.result()->Skipped())
            ADD_FAILURE() << "skipped under CI=true: a CI run must run every test";
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    if (UnderCi())
        ::testing::UnitTest::GetInstance()->listeners().Append(new SkipsFail);
    return RUN_ALL_TESTS();
}
