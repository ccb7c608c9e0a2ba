// The panel live on the simulated radio, as a screen reader on the AT-SPI bus sees it and as the keyboard
// works it.
#include "panel/SpokenReadout.h"
#include "tests/accessibility/AtspiProbe.h"
#include "tests/integration/panel/LivePanel.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <gmock/gmock.h>
#include <iostream>
#include <set>

namespace tarvex::test {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::Ge;
using ::testing::Le;
using ::testing::StartsWith;

std::string Str(const AtspiRecord& record, const char* key) {
    return record.value(key).toString().toStdString();
}

// The records of the tree with this name.
std::vector<AtspiRecord> Named(const std::vector<AtspiRecord>& tree, const std::string& name) {
    std::vector<AtspiRecord> found;
    // The whole name must match, so a readout that also says ", link down" is not found under its
    // plain name. Callers take the first hit with at(0), which throws when there is none and so
    // fails the test.
    std::copy_if(tree.begin(), tree.end(), std::back_inserter(found),
                 [&](const AtspiRecord& node) { return Str(node, "name") == name; });
    return found;
}

// The name change events whose new name contains `text`.
std::vector<AtspiRecord> NameChanges(const std::vector<AtspiRecord>& events, const std::string& text) {
    std::vector<AtspiRecord> found;
    std::copy_if(events.begin(), events.end(), std::back_inserter(found), [&](const AtspiRecord& event) {
        // A part of the name is enough, so "VFO A, " finds every announcement of that readout
        // whatever its frequency. The order of the events is kept: front() is the earliest match
        // and back() the latest.
        return Str(event, "type") == "object:property-change:accessible-name" &&
               Str(event, "data").find(text) != std::string::npos;
    });
    return found;
}

// Tests built on this wait on the widgets' accessible names inside the process to know when the
// panel is ready, and then judge what the AT-SPI client recorded.
class ScreenReaderPanelTest : public LivePanelTest {
protected:
    // The panel up and showing the radio, with the spoken names through (they follow within a second).
    void StartOn(const std::string& vfoBName) {
        ASSERT_NO_FATAL_FAILURE(Start(ButtonWattages));
        // The name to wait for depends on the radio's state: with split on it contains "transmit",
        // with split off it does not. A failure here only leaves this helper, so callers wrap it
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(WaitUntil([&] {
            return Get<QWidget>("Label6").accessibleName().toStdString() == vfoBName;
        })) << Get<QWidget>("Label6").accessibleName().toStdString();
    }

    // Sends a key as the X server would hand it to the panel's window.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The key goes to the window and not to a widget, so Qt itself routes it to whatever has
        // the focus.
        QTest::keyClick(form->windowHandle(), key, modifiers);
    }

    std::string FocusedName() {
        const QWidget* focused = QApplication::focusWidget();
        return focused == nullptr ? "" : focused->accessibleName().toStdString();
    }
};

// The radio is dialled before the panel starts. The readouts leave out the last digit of the
// hertz, so 14075500 is spoken as 14.075.50, and the split is the difference 14075500 - 14074000 =
// 1500 Hz, "plus 1.5 kHz".
TEST_F(ScreenReaderPanelTest, TheTreeNamesEveryReadoutAndControlAndGivesThePowerInWatts) {
    radio->Dial('A', 14074000);
    radio->Dial('B', 14075500);
    radio->SetSplit(true);
    ASSERT_NO_FATAL_FAILURE(StartOn("VFO B, transmit, 14.075.50 MHz"));
    const std::vector<AtspiRecord> tree = AtspiProbe::Tree();

    struct Expected {
        const char* role;
        const char* name;
    };
    const Expected nodes[] = {
        {"progress bar", "Transmit power"},
        {"push button", "Set power to 5 W"},
        {"push button", "Set power to 10 W"},
        {"push button", "Set power to 20 W"},
        {"push button", "Set power to 40 W"},
        {"push button", "Set power to 60 W"},
        {"push button", "Set power to 80 W"},
        {"push button", "Set power to 100 W"},
        {"label", "VFO A, receive, 14.074.00 MHz"},
        {"label", "Split on, transmit VFO B, plus 1.5 kHz"},
        {"label", "VFO B, transmit, 14.075.50 MHz"},
        {"push button", "Transmit frequency down 1 kHz"},
        {"push button", "Transmit frequency down 100 Hz"},
        {"push button", "Transmit frequency up 100 Hz"},
        {"push button", "Transmit frequency up 1 kHz"},
    };
    for (const Expected& expected : nodes) {
        SCOPED_TRACE(expected.name);
        const std::vector<AtspiRecord> found = Named(tree, expected.name);
        // None means the control is unnamed or absent, two that a listener could not tell them
        // apart. Being fatal, the check also guards the found[0] below.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(Str(found[0], "role"), expected.role);
        EXPECT_TRUE(found[0].value("focusable").toBool()) << "the keyboard cannot reach it";
    }
    // The simulated radio starts at 50 W; the bar's scale is the buttons' 0 .. 100 W.
    const AtspiRecord bar = Named(tree, "Transmit power").at(0);
    // A record without a value object would read as 0 here, so these two checks also prove that
    // the bar exposes its value.
    EXPECT_EQ(bar.value("value").toObject().value("current").toDouble(), 50.0);
    EXPECT_EQ(bar.value("value").toObject().value("maximum").toDouble(), 100.0);
    EXPECT_EQ(Str(bar, "description"), "050 W");
}

TEST_F(ScreenReaderPanelTest, ADownLinkIsSaidByTheBarAndTheReadouts) {
    ASSERT_NO_FATAL_FAILURE(StartOn("VFO B, 14.074.00 MHz"));
    radio->KillRigctld();
    // The tree must be read only after the suffix has appeared, since the names follow the lost
    // link with a delay. They keep the last known frequency and add the suffix to it.
    ASSERT_TRUE(WaitUntil([&] { return Get<QWidget>("Label6").accessibleName().endsWith(", link down"); }));
    const std::vector<AtspiRecord> tree = AtspiProbe::Tree();
    EXPECT_THAT(Str(Named(tree, "Transmit power").at(0), "description"),
                StartsWith("The radio link is down ("));
    EXPECT_EQ(Named(tree, "VFO A, receive and transmit, 14.074.00 MHz, link down").size(), 1u);
    EXPECT_EQ(Named(tree, "Split off, link down").size(), 1u);

    // Once the link is back the suffix must go again. The long timeout leaves the program time to
    // reconnect.
    radio->StartRigctld();
    ASSERT_TRUE(
        WaitUntil([&] { return Get<QWidget>("Label6").accessibleName() == "VFO B, 14.074.00 MHz"; }, 20s));
}

TEST_F(ScreenReaderPanelTest, ADialChangeRaisesAnEventWithTheNewFrequencyWithinASecond) {
    ASSERT_NO_FATAL_FAILURE(StartOn("VFO B, 14.074.00 MHz"));
    // The constructor returns only once the client listens, so no change dialled after this line
    // can be missed.
    AtspiEventWatch watch;
    std::vector<double> latencies;
    // No frequency repeats and none is the starting one, so each spoken text can match only the
    // event of its own dial change.
    for (const int hz : {7074000, 7075120, 21074000, 10136000, 3573000}) {
        // Apart by more than the announcements' pace, so each change is news at once.
        QTest::qWait(1200);
        const std::string spoken = "VFO A, receive and transmit, " + SpokenFrequency(hz);
        // Taken before the dial moves, on the clock that stamps the events, so the latency covers
        // the whole way from radio to client.
        const double dialled = MonotonicSeconds();
        radio->Dial('A', hz);
        // The wait is longer than the one second allowed below, so a late event is reported with
        // its measured latency and not as missing.
        ASSERT_TRUE(WaitUntil([&] { return !NameChanges(watch.Events(), spoken).empty(); }, 3s))
            << "no event with \"" << spoken << "\"";
        latencies.push_back(NameChanges(watch.Events(), spoken).front().value("time").toDouble() - dialled);
    }
    for (const double latency : latencies) {
        std::cout << "dial to event: " << static_cast<int>(latency * 1000) << " ms\n";
        EXPECT_LT(latency, 1.0);
    }
}

TEST_F(ScreenReaderPanelTest, ASpinningDialIsAnnouncedAboutOnceASecondAndItsLastFrequencyAlways) {
    ASSERT_NO_FATAL_FAILURE(StartOn("VFO B, 14.074.00 MHz"));
    AtspiEventWatch watch;
    QTest::qWait(1200);
    // Three seconds of the receive VFO's dial turning 10 Hz every 50 ms.
    int hz = 14074000;
    const double start = MonotonicSeconds();
    // At 50 ms a step this makes at most about 60 steps of 10 Hz, ending near 14.074.60. Each step
    // has a frequency of its own, so the last one can be recognised among the events.
    while (MonotonicSeconds() - start < 3.0) {
        hz += 10;
        radio->Dial('A', hz);
        QTest::qWait(50);
    }
    const double stopped = MonotonicSeconds();
    const std::string last = "VFO A, receive and transmit, " + SpokenFrequency(hz);
    ASSERT_TRUE(WaitUntil([&] { return !NameChanges(watch.Events(), last).empty(); }, 3s))
        << "the last frequency was never announced: " << last << "; shown " << Text("Label6").toStdString()
        << ", named " << Get<QWidget>("Label6").accessibleName().toStdString() << ", last event "
        << (NameChanges(watch.Events(), "VFO B").empty()
                ? "none"
                : Str(NameChanges(watch.Events(), "VFO B").back(), "data"));
    // The last change may have to wait out the one-second pace, and the rest is for the way to the
    // client. The difference is negative, and passes, if the event came during the final 50 ms
    // pause.
    EXPECT_LT(NameChanges(watch.Events(), last).front().value("time").toDouble() - stopped, 1.5);

    std::vector<double> times;
    for (const AtspiRecord& event : NameChanges(watch.Events(), "VFO A, "))
        times.push_back(event.value("time").toDouble());
    // One at once, then at most one a second: 3 s of turning and the last give 4 or 5.
    EXPECT_THAT(times.size(), AllOf(Ge(3u), Le(5u)));
    // The limit is a little under a second because the stamps are taken at the client, where
    // delivery times vary.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GT(times[i] - times[i - 1], 0.9) << "announcements " << i - 1 << " and " << i;
}

// What the radio receives from one operation: its CAT writes, the commands the poll never sends.
struct RadioEffect {
    std::vector<std::string> writes;
    std::string state;
};

// A control, and how many Tabs from the power bar reach it.
struct KeyboardCase {
    const char* control;
    int tabs;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KeyboardCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KeyboardCase& keyboardCase, std::ostream* out) {
    *out << keyboardCase.control;
}

// Compares operations by what reaches the radio. Reset() gives them the same start, LearnPoll()
// records the background traffic once, and Operate() returns the commands beyond it together with
// the radio's final state.
class KeyboardOperationTest : public ScreenReaderPanelTest,
                              public ::testing::WithParamInterface<KeyboardCase> {
protected:
    // The radio back to 14.074.00 on both VFOs, split off, 50 W, and the panel showing it.
    void Reset() {
        radio->Dial('A', 14074000);
        radio->Dial('B', 14074000);
        radio->SetSplit(false);
        radio->SetPower(50);
        // Where split was already off this passes at once, so the pause after it is what gives the
        // panel time to pick up the frequencies and the power.
        ASSERT_TRUE(WaitUntil([&] { return Get<QWidget>("Label7").accessibleName() == "Split off"; }));
        QTest::qWait(500);
    }

    // The commands the panel sent before any operation are what its poll reads.
    void LearnPoll() {
        // Must run before the first operation: whatever is in the trace by now counts as polling,
        // so a write already there would be filtered out of every later result.
        const std::vector<std::string> trace = radio->TraceCommands();
        polled_.insert(trace.begin(), trace.end());
    }

    // A write is no command the poll sends, nor a bare query ("FB;"), which a poll after a change may send.
    bool IsWrite(const std::string& command) const {
        // "FB;" has three characters and ends in a semicolon, so it is dropped even if the poll
        // had not sent it before. A longer command that was not polled counts as a write.
        return !polled_.contains(command) && !(command.size() == 3 && command.back() == ';');
    }

    template <typename Operation> RadioEffect Operate(Operation operate) {
        std::vector<std::string> trace = radio->TraceCommands();
        // Only commands from this index on belong to the operation; the trace is read again
        // afterwards and cut here.
        const std::size_t start = trace.size();
        const std::string old = radio->State();
        operate();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(WaitUntil([&] { return radio->State() != old; }, 5s)) << "the radio did not change";
        // The state may change at the first of several commands, so the rest get a second to
        // arrive before trace and state are read.
        QTest::qWait(1000);
        trace = radio->TraceCommands();
        RadioEffect effect{{}, radio->State()};
        std::copy_if(trace.begin() + static_cast<std::ptrdiff_t>(start), trace.end(),
                     std::back_inserter(effect.writes), [&](const std::string& c) { return IsWrite(c); });
        return effect;
    }

private:
    std::set<std::string> polled_;
};

INSTANTIATE_TEST_SUITE_P(Controls, KeyboardOperationTest,
                         ::testing::Values(KeyboardCase{"Button2", 2}, KeyboardCase{"Button10", 13}),
                         [](const auto& instance) { return std::string(instance.param.control); });

TEST_P(KeyboardOperationTest, AControlPressedFromTheKeyboardReachesTheRadioAsAClickDoes) {
    const auto [name, tabs] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn("VFO B, 14.074.00 MHz"));
    QPushButton& button = Get<QPushButton>(name);

    ASSERT_NO_FATAL_FAILURE(Reset());
    LearnPoll();
    const RadioEffect clicked = Operate([&] { QTest::mouseClick(&button, Qt::LeftButton); });
    // Without this, two operations that both wrote nothing would compare as equal.
    ASSERT_FALSE(clicked.writes.empty());

    for (const Qt::Key press : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(press == Qt::Key_Space ? "Space" : "Enter");
        // Each key needs the same start as the click; otherwise a step in frequency would end
        // elsewhere and the states would differ.
        ASSERT_NO_FATAL_FAILURE(Reset());
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        Get<QWidget>("ProgressBar1").setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < tabs; ++i)
            Key(Qt::Key_Tab);
        // Proves that the Tabs led to the intended button before the key is pressed on it.
        ASSERT_EQ(FocusedName(), button.accessibleName().toStdString());
        const RadioEffect pressed = Operate([&] { Key(press); });
        // Same commands, same order, same number: a key that triggered the button twice would
        // fail.
        EXPECT_THAT(pressed.writes, ElementsAreArray(clicked.writes));
        EXPECT_EQ(pressed.state, clicked.state);
    }
}

TEST_F(ScreenReaderPanelTest, TheMenuOpensFromTheKeyboardAndEscapeLeavesIt) {
    ASSERT_NO_FATAL_FAILURE(StartOn("VFO B, 14.074.00 MHz"));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto& menu = Get<QMenu>("PopupMenu1");
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        Key(Qt::Key_Tab);
        const std::string focused = FocusedName();
        Key(key, modifiers);
        ASSERT_TRUE(WaitUntil([&] { return menu.isVisible(); }, 3s)) << "no menu for key " << key;
        // Sent to the menu itself, which is a window of its own while it is open.
        QTest::keyClick(&menu, Qt::Key_Escape);
        ASSERT_TRUE(WaitUntil([&] { return !menu.isVisible(); }, 3s));
        EXPECT_EQ(FocusedName(), focused);
    }
}

} // namespace
} // namespace tarvex::test
