#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tarvex::bench {

// Latency samples and their order statistics (nearest rank), in milliseconds.
class LatencyStats {
public:
    void Add(std::chrono::steady_clock::duration sample);

    std::size_t Count() const { return samplesMs_.size(); }
    // The smallest sample that p percent of the samples do not exceed; 0 without samples.
    double PercentileMs(double p) const;
    double MaxMs() const { return PercentileMs(100); }

    // "count=200 p50=130.2 p95=260.4 max=301.0", the line the bench script reads.
    std::string Summary() const;

private:
    std::vector<double> samplesMs_;
};

} // namespace tarvex::bench
