#include "bench/FlrigLog.h"

#include <cstdio>
#include <ctime>
#include <string_view>

namespace tarvex::bench {

namespace {

using std::chrono::system_clock;

// The local time of day "[HH:MM:SS.mmm]" at the start of a line, placed on the day that is today.
std::optional<system_clock::time_point> LineTime(const std::string& line) {
    int hours = 0, minutes = 0, seconds = 0, millis = 0;
    if (line.size() < 14 || line[0] != '[' ||
        std::sscanf(line.c_str(), "[%2d:%2d:%2d.%3d]", &hours, &minutes, &seconds, &millis) != 4)
        return std::nullopt;
    const std::time_t now = system_clock::to_time_t(system_clock::now());
    std::tm parts{};
    localtime_r(&now, &parts);
    parts.tm_hour = hours;
    parts.tm_min = minutes;
    parts.tm_sec = seconds;
    return system_clock::from_time_t(std::mktime(&parts)) + std::chrono::milliseconds(millis);
}

} // namespace

std::optional<system_clock::time_point> FlrigLog::VfoARead(std::int64_t hz) {
    for (const Reading& reading : VfoAReads())
        if (reading.hz == hz)
            return reading.at;
    return std::nullopt;
}

std::vector<FlrigLog::Reading> FlrigLog::VfoAReads() {
    if (!log_.is_open()) {
        log_.open(path_);
        if (!log_.is_open())
            return {};
        // Only what is logged from now on counts.
        log_.seekg(0, std::ios::end);
    }
    // The answer's length depends on the radio: 9 digits from a Yaesu, 11 from a Kenwood.
    constexpr std::string_view Marker = "get vfo A: read ";
    std::vector<Reading> readings;
    for (char c; log_.get(c);) {
        if (c != '\n') {
            partial_ += c;
            continue;
        }
        const std::size_t at = partial_.find(Marker);
        long long hz = 0;
        if (at != std::string::npos &&
            std::sscanf(partial_.c_str() + at + Marker.size(), "%*d bytes, FA%11lld;", &hz) == 1)
            if (const auto time = LineTime(partial_))
                readings.push_back({*time, hz});
        partial_.clear();
    }
    log_.clear(); // at the end for now; flrig goes on writing
    return readings;
}

} // namespace tarvex::bench
