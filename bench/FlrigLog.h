#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tarvex::bench {

// Follows the debug log of a flrig started with --debug-level 4, which records every answer it reads from
// the radio with a millisecond time stamp:
//   [02:46:07.439] D: wait_char: get vfo A: read 12 bytes, FA014123400;
//   [05:18:04.240] D: wait_char: get vfo A: read 14 bytes, FA00014074000;   (a Kenwood)
// Asking flrig itself (XML-RPC rig.get_vfoA) would not do: every such call reads the radio again.
class FlrigLog {
public:
    explicit FlrigLog(std::string path) : path_(std::move(path)) {}

    struct Reading {
        std::chrono::system_clock::time_point at;
        std::int64_t hz;
    };

    // When flrig read hz as VFO A in a line logged since the last call, on the wall clock; nothing yet.
    std::optional<std::chrono::system_clock::time_point> VfoARead(std::int64_t hz);
    // Every VFO A frequency flrig read in the lines logged since the last call, in order.
    std::vector<Reading> VfoAReads();

private:
    std::string path_;
    std::ifstream log_;
    std::string partial_;
};

} // namespace tarvex::bench
