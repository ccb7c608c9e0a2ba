// tarvex_bench_dial: dial-to-display latency. catsim's VFO A is dialled to a new frequency and the time until
// the display shows it is measured, again and again, with random pauses so that the changes fall anywhere in
// the display's poll cycle.
//
//   tarvex_bench_dial --control SOCKET --changes N panel SETTINGS_FILE   our panel, in this process
//   tarvex_bench_dial --control SOCKET --changes N flrig DEBUG_LOG       a running flrig --debug-level 4
//
// Prints "count=N p50=… p95=… max=… missed=M" (milliseconds) and fails when a change never showed.

#include "app/TarvexApplication.h"
#include "app/Unit1.h"
#include "bench/FlrigLog.h"
#include "bench/LatencyStats.h"
#include "panel/Readout.h"
#include "resources/Resources.h"
#include "tests/support/CatsimControl.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using tarvex::bench::LatencyStats;
using tarvex::test::CatsimControl;

// Something that displays VFO A.
class Display {
public:
    virtual ~Display() = default;
    // Lets time pass with the display running.
    virtual void Idle(Clock::duration duration) = 0;
    // When the display showed hz, or nothing when it had not by the deadline.
    virtual std::optional<Clock::time_point> WaitUntilShown(std::int64_t hz, Clock::time_point deadline) = 0;
};

// Our panel, a real TForm1 in this process: a change counts as shown when Label2 is painted with its text.
class PanelDisplay final : public QObject, public Display {
public:
    explicit PanelDisplay(const std::string& settingsFile)
        : form_(tarvex::TForm1Dependencies{settingsFile}), label2_(form_.findChild<QLabel*>("Label2")) {
        if (label2_ == nullptr)
            throw std::runtime_error("the panel has no Label2");
        label2_->installEventFilter(this);
        form_.show();
        // Wakes the loop so that deadlines are noticed without an event from the panel.
        wake_.start(20);
    }

    void Idle(Clock::duration duration) override {
        const auto until = Clock::now() + duration;
        while (Clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    std::optional<Clock::time_point> WaitUntilShown(std::int64_t hz, Clock::time_point deadline) override {
        expected_ = QString::fromStdString(tarvex::FormatFrequency(static_cast<std::int32_t>(hz)));
        shownAt_.reset();
        while (!shownAt_ && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return shownAt_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label2_ && event->type() == QEvent::Paint && !shownAt_ && label2_->text() == expected_)
            shownAt_ = Clock::now();
        return false;
    }

private:
    tarvex::TForm1 form_;
    QLabel* label2_;
    QTimer wake_;
    QString expected_;
    std::optional<Clock::time_point> shownAt_;
};

// A running flrig. Its display cannot be asked without making it read the radio again, so a change counts as
// shown when flrig has read it from the radio (its debug log says when): a lower bound of what flrig
// shows, which favours flrig in the comparison.
class FlrigDisplay final : public Display {
public:
    explicit FlrigDisplay(std::string debugLog) : log_(std::move(debugLog)) {}

    void Idle(Clock::duration duration) override { std::this_thread::sleep_for(duration); }

    std::optional<Clock::time_point> WaitUntilShown(std::int64_t hz, Clock::time_point deadline) override {
        while (Clock::now() < deadline) {
            if (const auto read = log_.VfoARead(hz))
                return Clock::now() - (std::chrono::system_clock::now() - *read);
            std::this_thread::sleep_for(LookInterval);
        }
        return std::nullopt;
    }

private:
    static constexpr auto LookInterval = 5ms;
    tarvex::bench::FlrigLog log_;
};

struct Options {
    std::string control;
    int changes = 200;
    std::string display;
    std::string target;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i + 1 < argc && std::string(argv[i]).rfind("--", 0) == 0; i += 2) {
        const std::string name = argv[i];
        if (name == "--control")
            options.control = argv[i + 1];
        else if (name == "--changes")
            options.changes = std::stoi(argv[i + 1]);
        else
            return std::nullopt;
    }
    if (i + 2 != argc || options.control.empty())
        return std::nullopt;
    options.display = argv[i];
    options.target = argv[i + 1];
    if (options.display != "panel" && options.display != "flrig")
        return std::nullopt;
    return options;
}

int Measure(const Options& options, Display& display) {
    constexpr auto ShowDeadline = 10s;
    CatsimControl catsim(options.control);
    std::mt19937 random(20261216);
    std::uniform_int_distribution<std::int64_t> channel(0, 9999);
    // Up to two default poll cycles, so that changes land at every phase of the poll.
    std::uniform_int_distribution<int> pauseMs(0, 500);

    // The first showing includes start-up; it is not counted.
    std::int64_t hz = 14000000;
    catsim.Send("dial A " + std::to_string(hz));
    if (!display.WaitUntilShown(hz, Clock::now() + 30s)) {
        std::fprintf(stderr, "the display never showed the first frequency\n");
        return 1;
    }

    LatencyStats stats;
    int missed = 0;
    for (int change = 0; change < options.changes; ++change) {
        display.Idle(std::chrono::milliseconds(pauseMs(random)));
        std::int64_t next = hz;
        while (next == hz)
            next = 14000000 + 100 * channel(random);
        hz = next;
        const auto dialled = Clock::now();
        catsim.Send("dial A " + std::to_string(hz));
        if (const auto shown = display.WaitUntilShown(hz, dialled + ShowDeadline))
            stats.Add(*shown - dialled);
        else
            ++missed;
    }
    std::printf("%s missed=%d\n", stats.Summary().c_str(), missed);
    return missed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s --control SOCKET [--changes N] panel SETTINGS_FILE | flrig DEBUG_LOG\n",
                     argv[0]);
        return 2;
    }
    try {
        if (options->display == "flrig") {
            FlrigDisplay flrig(options->target);
            return Measure(*options, flrig);
        }
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        tarvex::TarvexApplication application(argc, argv);
        tarvex::InitTarvexResources();
        PanelDisplay panel(options->target);
        return Measure(*options, panel);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
