// tarvex_bench_dial: dial-to-display latency. catsim's VFO A is dialled to a new frequency and the time until
// the display shows it is measured, again and again, with random pauses so that the changes fall anywhere in
// the display's poll cycle.
//
//   tarvex_bench_dial --control SOCKET --changes N panel SETTINGS_FILE   our panel, in this process
//   tarvex_bench_dial --control SOCKET --changes N flrig DEBUG_LOG       a running flrig --debug-level 4
//
// Prints "count=N p50=… p95=… max=… missed=M" (milliseconds) and fails when a change never showed. For the
// panel it adds "down=D": how often the panel showed its link down meanwhile. The pauses between changes
// (0 to 500 ms) keep the dial moving; --isolated makes them 2 to 4 s, so that each change finds a dial that
// has been still, as when an operator tunes to a station and stays there.
//
// --spin N: instead, N times a spinning dial, a 100 Hz step every 50 ms for 3 s as an operator turns the
// knob; for each step, how long until the display showed it or a later one (how far it lags the dial).
//
// Panel only, through a slow network: --rigctld-port PORT --delay MS starts the relay
// tools/linkdelay between the panel and rigctld on PORT (one-way delay MS) and points SETTINGS_FILE at it.
// --cable N: instead of dial changes, N times the relay holds all traffic for 8 s, as a pulled cable; prints
// "cable count=N down_max=… up_max=… boxes=B": the longest time until the panel showed the link down, the
// longest from the release until it showed it up again, and the error boxes that opened.

#include "app/TarvexApplication.h"
#include "app/Unit1.h"
#include "bench/FlrigLog.h"
#include "bench/LatencyStats.h"
#include "panel/Readout.h"
#include "resources/Resources.h"
#include "tests/support/CatsimControl.h"
#include "tests/support/DelayRelay.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
    // Every VFO A frequency the display showed since the last call, with when.
    virtual std::vector<std::pair<Clock::time_point, std::int64_t>> Shown() = 0;
};

// The frequency in a panel text (" 7.010.00", ten hertz resolution).
std::int64_t HzOfText(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits.toLongLong() * 10;
}

// Our panel, a real TForm1 in this process: a change counts as shown when Label2 is painted with its text.
class PanelDisplay final : public QObject, public Display {
public:
    explicit PanelDisplay(const std::string& settingsFile)
        : form_(tarvex::TForm1Dependencies{settingsFile}), label2_(form_.findChild<QLabel*>("Label2")) {
        if (label2_ == nullptr)
            throw std::runtime_error("the panel has no Label2");
        label2_->installEventFilter(this);
        form_.show();
        // Wakes the loop so that deadlines are noticed without an event from the panel, and watches the link
        // state and boxes.
        QObject::connect(&wake_, &QTimer::timeout, [this] { Watch(); });
        wake_.start(5);
    }

    std::vector<std::pair<Clock::time_point, std::int64_t>> Shown() override {
        return std::exchange(shown_, {});
    }
    // How often the panel showed its link down, and when it last changed.
    int Downs() const { return downs_; }
    bool LinkDown() const { return linkDown_; }
    int Boxes() const { return boxes_; }
    // Link states are counted from now on (not while the panel first connects).
    void CountLinkStates() { counting_ = true; }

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
        if (watched != label2_ || event->type() != QEvent::Paint)
            return false;
        if (!shownAt_ && label2_->text() == expected_)
            shownAt_ = Clock::now();
        const std::int64_t hz = HzOfText(label2_->text());
        if (shown_.empty() || shown_.back().second != hz)
            shown_.emplace_back(Clock::now(), hz);
        return false;
    }

private:
    void Watch() {
        const bool down = form_.findChild<QProgressBar*>("ProgressBar1")
                              ->toolTip()
                              .startsWith(QStringLiteral("The radio link is down"));
        if (down && !linkDown_ && counting_) {
            ++downs_;
            std::fprintf(stderr, "link shown down: %s\n",
                         form_.findChild<QProgressBar*>("ProgressBar1")->toolTip().toLocal8Bit().constData());
        }
        linkDown_ = down;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
                ++boxes_;
                std::fprintf(stderr, "box: %s\n", box->text().toLocal8Bit().constData());
                box->done(QMessageBox::Ok);
            }
    }

    std::vector<std::pair<Clock::time_point, std::int64_t>> shown_;
    int downs_ = 0;
    bool linkDown_ = false;
    bool counting_ = false;
    int boxes_ = 0;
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

    std::vector<std::pair<Clock::time_point, std::int64_t>> Shown() override {
        std::vector<std::pair<Clock::time_point, std::int64_t>> shown;
        for (const auto& reading : log_.VfoAReads())
            shown.emplace_back(Clock::now() - (std::chrono::system_clock::now() - reading.at), reading.hz);
        return shown;
    }

private:
    static constexpr auto LookInterval = 5ms;
    tarvex::bench::FlrigLog log_;
};

struct Options {
    std::string control;
    int changes = 200;
    int spins = 0;
    int cables = 0;
    bool isolated = false;
    int rigctldPort = 0; // through the relay
    int delayMs = 0;
    std::string display;
    std::string target;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i + 1 < argc && std::string(argv[i]).rfind("--", 0) == 0; i += 2) {
        const std::string name = argv[i];
        if (name == "--isolated") {
            options.isolated = true;
            --i;
        } else if (name == "--control")
            options.control = argv[i + 1];
        else if (name == "--changes")
            options.changes = std::stoi(argv[i + 1]);
        else if (name == "--spin")
            options.spins = std::stoi(argv[i + 1]);
        else if (name == "--cable")
            options.cables = std::stoi(argv[i + 1]);
        else if (name == "--rigctld-port")
            options.rigctldPort = std::stoi(argv[i + 1]);
        else if (name == "--delay")
            options.delayMs = std::stoi(argv[i + 1]);
        else
            return std::nullopt;
    }
    if (options.isolated && (options.spins > 0 || options.cables > 0))
        return std::nullopt;
    if (i + 2 != argc || options.control.empty())
        return std::nullopt;
    options.display = argv[i];
    options.target = argv[i + 1];
    if (options.display != "panel" && options.display != "flrig")
        return std::nullopt;
    if ((options.rigctldPort != 0 || options.cables > 0) &&
        (options.display != "panel" || options.rigctldPort == 0))
        return std::nullopt;
    return options;
}

// Shows hz and waits until the display has shown it.
bool Settle(CatsimControl& catsim, Display& display, std::int64_t hz) {
    catsim.Send("dial A " + std::to_string(hz));
    return display.WaitUntilShown(hz, Clock::now() + 30s).has_value();
}

int MeasureSpins(const Options& options, Display& display) {
    constexpr auto StepEvery = 50ms;
    constexpr int Steps = 60;
    constexpr std::int64_t StepHz = 100;
    CatsimControl catsim(options.control);
    std::mt19937 random(20261216);
    std::uniform_int_distribution<std::int64_t> start(0, 999);
    LatencyStats lag;
    int missed = 0;
    for (int spin = 0; spin < options.spins; ++spin) {
        const std::int64_t base = 7000000 + 10000 * start(random);
        if (!Settle(catsim, display, base)) {
            std::fprintf(stderr, "the display never showed %lld\n", static_cast<long long>(base));
            return 1;
        }
        display.Idle(300ms);
        display.Shown();
        std::vector<Clock::time_point> dialled;
        const auto first = Clock::now();
        for (int step = 1; step <= Steps; ++step) {
            display.Idle(first + step * StepEvery - Clock::now());
            catsim.Send("dial A " + std::to_string(base + step * StepHz));
            dialled.push_back(Clock::now());
        }
        display.Idle(3s);
        const auto shown = display.Shown();
        for (int step = 1; step <= Steps; ++step) {
            const auto caughtUp = std::find_if(shown.begin(), shown.end(), [&](const auto& seen) {
                return seen.first >= dialled[step - 1] && seen.second >= base + step * StepHz;
            });
            if (caughtUp == shown.end())
                ++missed;
            else
                lag.Add(caughtUp->first - dialled[step - 1]);
        }
    }
    std::printf("%s missed=%d\n", lag.Summary().c_str(), missed);
    return missed == 0 ? 0 : 1;
}

int MeasureCable(const Options& options, PanelDisplay& panel, tarvex::test::DelayRelay& relay) {
    constexpr auto Held = 8s;
    CatsimControl catsim(options.control);
    if (!Settle(catsim, panel, 7100000)) {
        std::fprintf(stderr, "the panel never showed the radio\n");
        return 1;
    }
    LatencyStats down;
    LatencyStats up;
    int failed = 0;
    for (int pull = 0; pull < options.cables; ++pull) {
        panel.Idle(2s);
        relay.Command("hold");
        const auto pulled = Clock::now();
        while (!panel.LinkDown() && Clock::now() - pulled < Held)
            panel.Idle(5ms);
        if (panel.LinkDown())
            down.Add(Clock::now() - pulled);
        else
            ++failed;
        panel.Idle(pulled + Held - Clock::now());
        relay.Command("release");
        const auto released = Clock::now();
        while (panel.LinkDown() && Clock::now() - released < 30s)
            panel.Idle(5ms);
        if (panel.LinkDown())
            ++failed;
        else
            up.Add(Clock::now() - released);
    }
    std::printf("cable count=%d down_max=%.1f up_max=%.1f boxes=%d failed=%d\n", options.cables, down.MaxMs(),
                up.MaxMs(), panel.Boxes(), failed);
    return failed == 0 ? 0 : 1;
}

int Measure(const Options& options, Display& display, PanelDisplay* panel) {
    constexpr auto ShowDeadline = 10s;
    CatsimControl catsim(options.control);
    std::mt19937 random(20261216);
    std::uniform_int_distribution<std::int64_t> channel(0, 9999);
    // Up to two default poll cycles, so that changes land at every phase of the poll; or long enough for
    // the poll to have slowed down after the last change.
    std::uniform_int_distribution<int> pauseMs(options.isolated ? 2000 : 0, options.isolated ? 4000 : 500);

    // The first showing includes start-up; it is not counted.
    std::int64_t hz = 14000000;
    catsim.Send("dial A " + std::to_string(hz));
    if (!display.WaitUntilShown(hz, Clock::now() + 30s)) {
        std::fprintf(stderr, "the display never showed the first frequency\n");
        return 1;
    }
    if (panel != nullptr)
        panel->CountLinkStates();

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
    std::printf("%s missed=%d", stats.Summary().c_str(), missed);
    if (panel != nullptr)
        std::printf(" down=%d boxes=%d", panel->Downs(), panel->Boxes());
    std::printf("\n");
    return missed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s --control SOCKET [--changes N [--isolated] | --spin N] [--rigctld-port PORT "
                     "--delay MS "
                     "[--cable N]] panel SETTINGS_FILE | flrig DEBUG_LOG\n",
                     argv[0]);
        return 2;
    }
    try {
        if (options->display == "flrig") {
            FlrigDisplay flrig(options->target);
            return options->spins > 0 ? MeasureSpins(*options, flrig) : Measure(*options, flrig, nullptr);
        }
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        tarvex::TarvexApplication application(argc, argv);
        tarvex::InitTarvexResources();
        std::optional<tarvex::test::DelayRelay> relay;
        if (options->rigctldPort != 0) {
            relay.emplace(options->rigctldPort,
                          tarvex::test::DelayRelay::Options{.delayMs = options->delayMs});
            QFile settings(QString::fromStdString(options->target));
            if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw std::runtime_error("cannot write " + options->target);
            settings.write(QStringLiteral("[RigLink]\nServer=rigctld\nHost=127.0.0.1\nPort=%1\n")
                               .arg(relay->Port())
                               .toUtf8());
        }
        PanelDisplay panel(options->target);
        if (options->cables > 0)
            return MeasureCable(*options, panel, *relay);
        return options->spins > 0 ? MeasureSpins(*options, panel) : Measure(*options, panel, &panel);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
