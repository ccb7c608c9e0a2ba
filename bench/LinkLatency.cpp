// tarvex_bench_link: what the rig link shows of changes made at the radio, and what a power set costs it.
//
//   tarvex_bench_link --control SOCKET --port PORT [--changes N] [--clicks N]
//
// With the rig link on rigctld at 127.0.0.1:PORT (the settings' default poll), catsim's split and VFO A mode
// are changed at random moments and the time until the link reads the new value is measured. Then the power
// is set N times as a power button does; for each set the longest pause between two CAT commands reaching the
// radio in the second after it (from catsim's trace) and the time until the read-back reached the radio.
// Prints "split count=… p50=… p95=… max=…", "mode …", "power pause_max=… readback_max=…" (ms).

#include "bench/LatencyStats.h"
#include "power/TxPower.h"
#include "rig/ParamCodes.h"
#include "rig/rigctld/RigctldServer.h"
#include "tests/support/CatsimControl.h"
#include "tools/catsim/CatTrace.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using tarvex::bench::LatencyStats;
using tarvex::test::CatsimControl;

void RunFor(Clock::duration duration) {
    const auto until = Clock::now() + duration;
    while (Clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool RunUntil(const std::function<bool()>& condition, Clock::time_point deadline) {
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The power logic's window: DelayedAskTxPWR as a real timer.
class TimerPanel final : public tarvex::IPowerPanel {
public:
    explicit TimerPanel(std::function<void()> onDelay) {
        delay_.setSingleShot(false);
        QObject::connect(&delay_, &QTimer::timeout, std::move(onDelay));
    }
    void SetDelayedAskTxPWRInterval(int ms) override {
        if (ms == 0)
            delay_.stop();
        else if (ms != delay_.interval() || !delay_.isActive())
            delay_.start(ms);
    }
    void SetPowerBarPosition(int) override {}
    void SetPowerBarHint(const std::string& hint) override { lastHint = hint; }
    void ShowMessage(const std::string& message) override { throw std::runtime_error(message); }

    std::string lastHint;

private:
    QTimer delay_;
};

int ParseInt(const char* text) {
    return std::stoi(text);
}

} // namespace

int main(int argc, char** argv) {
    std::string control;
    int port = 0;
    int changes = 40;
    int clicks = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--control")
            control = argv[i + 1];
        else if (name == "--port")
            port = ParseInt(argv[i + 1]);
        else if (name == "--changes")
            changes = ParseInt(argv[i + 1]);
        else if (name == "--clicks")
            clicks = ParseInt(argv[i + 1]);
    }
    if (control.empty() || port == 0) {
        std::fprintf(stderr, "usage: %s --control SOCKET --port PORT [--changes N] [--clicks N]\n", argv[0]);
        return 2;
    }
    try {
        QCoreApplication application(argc, argv);
        CatsimControl catsim(control);
        tarvex::RigLinkSettings settings;
        settings.Port = port;
        tarvex::TOmniRigX rigLink(std::make_shared<tarvex::RigctldServerProvider>(settings));
        rigLink.Connect();
        if (!RunUntil([&] { return rigLink.Rig1()->Split() != 0; }, Clock::now() + 10s))
            throw std::runtime_error("the rig link never polled");

        std::mt19937 random(20261216);
        std::uniform_int_distribution<int> pauseMs(0, 1000);
        LatencyStats split;
        LatencyStats mode;
        int missed = 0;
        for (int change = 0; change < changes; ++change) {
            RunFor(std::chrono::milliseconds(pauseMs(random)));
            const bool splitTurn = change % 2 == 0;
            const auto before = splitTurn ? rigLink.Rig1()->Split() : rigLink.Rig1()->Mode();
            if (splitTurn)
                catsim.Send(before == tarvex::PM_SPLITON ? "split off" : "split on");
            else
                catsim.Send(change % 4 == 1 ? "mode A 3" : "mode A 2");
            const auto sent = Clock::now();
            const bool seen = RunUntil(
                [&] { return (splitTurn ? rigLink.Rig1()->Split() : rigLink.Rig1()->Mode()) != before; },
                sent + 10s);
            if (seen)
                (splitTurn ? split : mode).Add(Clock::now() - sent);
            else
                ++missed;
        }
        std::printf("split %s\nmode %s\n", split.Summary().c_str(), mode.Summary().c_str());

        tarvex::RigSettings powerSettings;
        std::function<void()> ask;
        TimerPanel panel([&] { ask(); });
        tarvex::TxPower power(powerSettings, panel);
        ask = [&] { power.OnStartDelayedAskTxPWR(rigLink); };
        rigLink.OnCustomReply = [&](tarvex::TOmniRigX& sender, std::int32_t rig,
                                    const tarvex::RigVariant& command, const tarvex::RigVariant& reply) {
            power.RigCustomReply(rig, sender.FollowedRig(), command, reply);
        };
        power.AskTxPWR(rigLink);
        if (!RunUntil([&] { return !panel.lastHint.empty(); }, Clock::now() + 10s))
            throw std::runtime_error("no power reading");
        const std::string trace = control.substr(0, control.rfind('/')) + "/trace.log";
        double pauseMax = 0;
        double readBackMax = 0;
        for (int click = 0; click < clicks; ++click) {
            const std::string watts = std::to_string(5 + 10 * click);
            power.SetTxPWR(rigLink, watts);
            RunFor(1200ms);
            const auto commands = tarvex::catsim::ReadCatTrace(trace);
            const auto set = std::find_if(commands.rbegin(), commands.rend(), [&](const auto& command) {
                return command.command.rfind("EX048", 0) == 0 && command.command.size() > 6;
            });
            if (set == commands.rend())
                throw std::runtime_error("the power set never reached the radio");
            std::optional<double> readBack;
            for (auto next = set.base();
                 next != commands.end() && next->secondsOfDay - set->secondsOfDay < 1.0; ++next) {
                pauseMax = std::max(pauseMax, next->secondsOfDay - (next - 1)->secondsOfDay);
                if (!readBack && next->command == "EX048;")
                    readBack = next->secondsOfDay - set->secondsOfDay;
            }
            if (!readBack)
                throw std::runtime_error("no read-back within a second of a power set");
            readBackMax = std::max(readBackMax, *readBack);
        }
        std::printf("power clicks=%d pause_max=%.1f readback_max=%.1f missed=%d\n", clicks, 1000 * pauseMax,
                    1000 * readBackMax, missed);
        return missed == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
