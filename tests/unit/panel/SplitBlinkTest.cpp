/*
 * Runs the two blink handlers against a driver that writes down what they ask for, and compares
 * the written calls as one ordered list. Timer and colour calls share that list, so a change in
 * their order fails the test too.
 */
#include "panel/SplitBlink.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvex {
namespace {

std::string Name(PanelColour colour) {
    switch (colour) {
    case PanelColour::Black:
        return "black";
    case PanelColour::Red:
        return "red";
    case PanelColour::Lime:
        return "lime";
    case PanelColour::Yellow:
        return "yellow";
    case PanelColour::White:
        return "white";
    }
    return "?";
}

class RecordingDriver final : public IBlinkDriver {
public:
    std::vector<std::string> calls;

    void SetBlinkInterval(BlinkTimer timer, int ms) override {
        calls.push_back((timer == BlinkTimer::Timer1 ? "Timer1 " : "Timer2 ") + std::to_string(ms));
    }
    void SetSplitStatusColours(PanelColour background, PanelColour text) override {
        calls.push_back(Name(text) + " on " + Name(background));
    }
};

TEST(SplitBlinkTest, EachHalfHandsOverToTheOtherTimer) {
    struct Case {
        const char* name;
        void (*handler)(IBlinkDriver&);
        std::vector<std::string> calls;
    };
    // Each handler touches only the other timer: interval 0 first, then the colours, then 500 ms.
    // The two rows swap the colours, black on red against red on black.
    const Case cases[] = {
        {"Timer1Timer", Timer1Timer, {"Timer2 0", "black on red", "Timer2 500"}},
        {"Timer2Timer", Timer2Timer, {"Timer1 0", "red on black", "Timer1 500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDriver driver;
        c.handler(driver);
        EXPECT_EQ(driver.calls, c.calls);
    }
}

} // namespace
} // namespace tarvex
