#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::catsim {

// catsim's trace file: one line per CAT command the radio received, "<UTC date>T<hh:mm:ss.ffffff>Z
// <command>", the command with its terminator. Text CAT keeps its printable bytes, and every byte a reader
// could mistake for line structure (or that is not printable ASCII) is written as \xNN; binary CAT is
// written all as \xNN.

// A command as it appears in the trace.
inline std::string PrintableCat(std::string_view bytes, bool binary) {
    std::string text;
    for (const unsigned char byte : bytes) {
        if (!binary && byte > 0x20 && byte < 0x7f && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

// "2026-12-16T02:30:01.123456Z"
inline std::string UtcTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + length, sizeof text - length, ".%06lldZ", static_cast<long long>(micros));
    return text;
}

// Appends one line per command, flushed at once so that a reader sees it while catsim runs.
inline void WriteCatTrace(std::ofstream& file, std::string_view command, bool binary) {
    file << UtcTimestamp() << ' ' << PrintableCat(command, binary) << std::endl;
}

// One line of the trace file.
struct TracedCommand {
    double secondsOfDay;
    std::string command;
};

// The commands of a trace file in the order the radio received them; lines of any other shape are passed
// over.
inline std::vector<TracedCommand> ReadCatTrace(const std::string& path) {
    std::vector<TracedCommand> trace;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        const auto time = line.find('T');
        const auto space = line.find(' ');
        if (time == std::string::npos || space == std::string::npos || space < time + 15)
            continue;
        const double hours = std::stod(line.substr(time + 1, 2));
        const double minutes = std::stod(line.substr(time + 4, 2));
        const double seconds = std::stod(line.substr(time + 7, space - time - 8));
        trace.push_back({hours * 3600 + minutes * 60 + seconds, line.substr(space + 1)});
    }
    return trace;
}

} // namespace tarvex::catsim
