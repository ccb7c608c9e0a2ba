#include "tests/integration/radios/CatSets.h"

#include <regex>
#include <vector>

namespace tarvex::test {

bool TextCatSets(const std::string& command) {
    static const std::regex read("[A-Z]{2};|(MD|SH|NA)[01];|EX[0-9]{3};");
    return !std::regex_match(command, read);
}

namespace {

// The bytes of a traced CI-V frame.
std::vector<int> TracedBytes(const std::string& command) {
    std::vector<int> bytes;
    for (std::size_t at = 0; at + 4 <= command.size(); at += 4)
        bytes.push_back(std::stoi(command.substr(at + 2, 2), nullptr, 16));
    return bytes;
}

} // namespace

bool CivSets(const std::string& command) {
    const std::vector<int> frame = TracedBytes(command);
    if (frame.size() < 6)
        return true;
    const int code = frame[4];
    const std::size_t data = frame.size() - 6;
    switch (code) {
    case 0x03: // frequency
    case 0x04: // mode
    case 0x0F: // split
        return data != 0;
    case 0x1A: // 03: the IF filter's width; 05: a menu item, two bytes, then its value
        return frame[5] == 0x05 ? data != 3 : data != 1;
    case 0x14: // a level: 0A, RF power
    case 0x25: // the selected (00) or other (01) VFO's frequency
    case 0x26: // its mode
        return data != 1;
    default:
        return true;
    }
}

} // namespace tarvex::test
