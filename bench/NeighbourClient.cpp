// tarvex_bench_neighbour: another program's client of rigctld, polling as WSJT-X does, and how long rigctld
// takes to answer it.
//
//   tarvex_bench_neighbour --port PORT --seconds N
//
// On its own connection to rigctld at 127.0.0.1:PORT it asks the VFO, the split, the frequency, the mode and
// PTT (v, s, f, m, t) one after the other, once a second, for N seconds. Prints
// "count=… p50=… p95=… max=… cache=…": the time from asking the VFO until the answer on PTT came back (ms),
// and rigctld's cache timeout at the end (ms), as the panel beside may have left it.

#include "bench/LatencyStats.h"
#include "tests/support/RigctldClient.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 || std::string(argv[1]) != "--port" || std::string(argv[3]) != "--seconds") {
        std::fprintf(stderr, "usage: %s --port PORT --seconds N\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    try {
        tarvex::test::RigctldClient client(std::stoi(argv[2]));
        tarvex::bench::LatencyStats answers;
        const auto until = Clock::now() + std::chrono::seconds(std::stoi(argv[4]));
        for (auto next = Clock::now(); next < until; next += 1s) {
            std::this_thread::sleep_until(next);
            const auto asked = Clock::now();
            // Extended answers end with a RPRT line, so each answer is known complete.
            for (const char* command : {"+v", "+s", "+f", "+m", "+t"})
                client.Ask(command, "");
            answers.Add(Clock::now() - asked);
        }
        std::printf("%s cache=%s\n", answers.Summary().c_str(),
                    client.Ask("+\\get_cache", "Timeout (msecs)").c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
