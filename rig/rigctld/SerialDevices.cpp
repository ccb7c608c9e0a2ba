/*
 * Lists the serial ports in two passes over the device directory: the by-id links are resolved
 * first, and the terminals they lead to are remembered so that the second pass does not list them
 * again. Errors are not reported to the caller; what cannot be read is left out.
 */
#include "rig/rigctld/SerialDevices.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <string_view>
#include <system_error>

namespace tarvex {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 5> PortPrefixes{"ttyUSB", "ttyACM", "ttyAMA", "rfcomm", "ttyS"};

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::vector<fs::path> Entries(const fs::path& directory) {
    std::vector<fs::path> entries;
    std::error_code error;
    // A missing directory, or a failure part way, ends the loop with the entries gathered so far.
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    // Directory order is unspecified; sorting is by text, so ttyUSB10 comes before ttyUSB2.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A ttyS port without hardware reports UART type 0 (unknown).
bool HasUart(const fs::path& ttyClassDirectory, const std::string& name) {
    std::ifstream type(ttyClassDirectory / name / "type");
    int uart = 0;
    // A missing or unreadable type file counts as no UART.
    return static_cast<bool>(type >> uart) && uart != 0;
}

} // namespace

std::vector<SerialDevice> ListSerialDevices(const fs::path& devDirectory, const fs::path& ttyClassDirectory) {
    std::vector<SerialDevice> devices;
    std::set<fs::path> covered;
    for (const fs::path& link : Entries(devDirectory / "serial" / "by-id")) {
        std::error_code error;
        const fs::path target = fs::canonical(link, error);
        if (error)
            continue; // a link whose device has gone
        devices.push_back({link.string(), target.string()});
        covered.insert(target);
    }
    for (const fs::path& entry : Entries(devDirectory)) {
        const std::string name = entry.filename().string();
        const bool port = std::any_of(PortPrefixes.begin(), PortPrefixes.end(),
                                      [&](std::string_view prefix) { return StartsWith(name, prefix); });
        // The paths match only if devDirectory itself contains no symbolic links, as covered holds
        // resolved ones.
        if (!port || covered.count(entry) != 0)
            continue;
        if (StartsWith(name, "ttyS") && !HasUart(ttyClassDirectory, name))
            continue;
        devices.push_back({entry.string(), entry.string()});
    }
    return devices;
}

} // namespace tarvex
