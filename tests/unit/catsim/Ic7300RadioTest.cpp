// The simulated IC-7300's CI-V frames: the echo of each request, then the answer with the addresses
// swapped, as rigctld's Icom back end reads them.

#include "tools/catsim/Ic7300Radio.h"

#include <gtest/gtest.h>
#include <string>

namespace tarvex::catsim {
namespace {

std::string Frame(std::string body) {
    return body + '\xFD';
}

TEST(Ic7300Radio, EchoesEachFrameThenAnswersIt) {
    Ic7300Radio radio;
    const std::string request = "\xFE\xFE\x94\xE0";
    const std::string answer = "\xFE\xFE\xE0\x94";
    const std::string ok = answer + "\xFB";
    const std::string ng = answer + "\xFA";
    const std::pair<std::string, std::string> exchanges[] = {
        // 14.074000 MHz, five BCD bytes, least significant first.
        {request + "\x03", answer + std::string("\x03\x00\x40\x07\x14\x00", 6)},
        {request + std::string("\x25\x01\x00\x40\x07\x21\x00", 7), ok},
        {request + std::string("\x25\x01", 2), answer + std::string("\x25\x01\x00\x40\x07\x21\x00", 7)},
        {request + std::string("\x07\x01", 2), ok},
        {request + "\x03", answer + std::string("\x03\x00\x40\x07\x21\x00", 6)},
        {request + std::string("\x0F\x01", 2), ok},
        {request + "\x0F", answer + "\x0F\x01"},
        {request + "\x14\x0A\x01\x28", ok},
        {request + "\x14\x0A", answer + "\x14\x0A\x01\x28"},
        {request + std::string("\x26\x00", 2), answer + std::string("\x26\x00\x01\x00\x01", 5)},
        // A frequency that is not BCD, a command the radio does not know.
        {request + std::string("\x05\x0A\x00\x00\x00\x00", 6), ng},
        {request + "\x99", ng},
        // Another radio's frame is only echoed.
        {"\xFE\xFE\x98\xE0\x03", ""},
    };
    for (const auto& [command, reply] : exchanges)
        EXPECT_EQ(radio.HandleCat(command), Frame(command) + (reply.empty() ? "" : Frame(reply)))
            << testing::PrintToString(command);
    EXPECT_EQ(radio.StateLine(),
              "freqA=14074000 freqB=21074000 vfo=B txvfo=A split=on modeA=2 modeB=2 power=050");
}

} // namespace
} // namespace tarvex::catsim
