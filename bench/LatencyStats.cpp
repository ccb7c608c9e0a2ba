/*
 * Keeps latency samples as fractional milliseconds in the order they came, and sorts a copy for
 * each percentile asked, so a summary can be taken between additions.
 */
#include "bench/LatencyStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvex::bench {

void LatencyStats::Add(std::chrono::steady_clock::duration sample) {
    samplesMs_.push_back(std::chrono::duration<double, std::milli>(sample).count());
}

double LatencyStats::PercentileMs(double p) const {
    if (samplesMs_.empty())
        return 0;
    std::vector<double> sorted = samplesMs_;
    std::sort(sorted.begin(), sorted.end());
    // With 7 samples, p = 50 gives 3.5, rounded up to rank 4, index 3. The clamp keeps p = 0 at
    // rank 1.
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

std::string LatencyStats::Summary() const {
    char text[128];
    std::snprintf(text, sizeof text, "count=%zu p50=%.1f p95=%.1f max=%.1f", Count(), PercentileMs(50),
                  PercentileMs(95), MaxMs());
    return text;
}

} // namespace tarvex::bench
