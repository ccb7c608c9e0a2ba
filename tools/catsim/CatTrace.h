#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace tarvex::catsim {

// One line of catsim's trace file: "<UTC date>T<hh:mm:ss.ffffff>Z <command>".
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
