#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarvex {

// A serial port present on this machine.
struct SerialDevice {
    std::string path;   // what goes into the settings: the stable /dev/serial/by-id name where there is one
    std::string target; // the terminal it stands for ("/dev/ttyUSB0"), or the path itself

    friend bool operator==(const SerialDevice&, const SerialDevice&) = default;
};

// The serial ports present: first the /dev/serial/by-id names (sorted), then the USB, ACM, Bluetooth and
// on-board terminals that none of them stands for. A ttyS port counts only when the kernel found a UART
// behind it, as every PC lists ttyS0 ... ttyS31 whether it has them or not.
std::vector<SerialDevice>
ListSerialDevices(const std::filesystem::path& devDirectory = "/dev",
                  const std::filesystem::path& ttyClassDirectory = "/sys/class/tty");

} // namespace tarvex
