#include "tools/catsim/Ic7300Radio.h"

#include <cstdint>

namespace tarvex::catsim {

namespace {

constexpr char Preamble = '\xFE';
constexpr char Address = '\x94';
constexpr std::string_view Ok = "\xFB";
constexpr std::string_view Ng = "\xFA";
constexpr int FilterOne = 1;

// 00 LSB, 01 USB, 02 AM, 03 CW, 04 RTTY, 05 FM, 07 CW-R, 08 RTTY-R; data on through 1A 06 or 26.
constexpr ModeCode Modes[] = {
    {'2', 0x01, false}, {'1', 0x00, false}, {'5', 0x02, false}, {'3', 0x03, false}, {'6', 0x04, false},
    {'4', 0x05, false}, {'7', 0x07, false}, {'9', 0x08, false}, {'8', 0x00, true},  {'C', 0x01, true},
    {'A', 0x05, true},  {'B', 0x05, false}, {'D', 0x02, false}, {'E', 0x05, false},
};

// Where the frame's addresses begin: after at least two preamble bytes, with the two addresses and a
// command after them; nothing for bytes of any other shape.
std::optional<std::size_t> AddressesOf(std::string_view frame) {
    const std::size_t start = frame.find_first_not_of(Preamble);
    if (start == std::string_view::npos || start < 2 || frame.size() < start + 3)
        return std::nullopt;
    return start;
}

unsigned char Byte(std::string_view bytes, std::size_t index) {
    return static_cast<unsigned char>(bytes[index]);
}

// Decimal digits packed two to a byte, most significant byte first, as CI-V writes levels.
std::string Bcd(std::int64_t value, int bytes) {
    std::string packed(static_cast<std::size_t>(bytes), '\0');
    for (int i = bytes - 1; i >= 0; --i) {
        packed[static_cast<std::size_t>(i)] = static_cast<char>((value % 10) | ((value / 10 % 10) << 4));
        value /= 100;
    }
    return packed;
}

std::optional<std::int64_t> FromBcd(std::string_view packed) {
    std::int64_t value = 0;
    for (const unsigned char byte : packed) {
        if ((byte >> 4) > 9 || (byte & 0x0F) > 9)
            return std::nullopt;
        value = value * 100 + (byte >> 4) * 10 + (byte & 0x0F);
    }
    return value;
}

// Frequencies travel as five BCD bytes, least significant byte first.
std::string FrequencyBytes(std::int64_t hz) {
    const std::string packed = Bcd(hz, 5);
    return {packed.rbegin(), packed.rend()};
}

std::optional<std::int64_t> FrequencyOf(std::string_view bytes) {
    if (bytes.size() != 5)
        return std::nullopt;
    return FromBcd(std::string(bytes.rbegin(), bytes.rend()));
}

} // namespace

std::string Ic7300Radio::HandleCat(std::string_view command) {
    // The line carries back every frame the controller sends, whoever it is for.
    std::string bytes = std::string(command) + Terminator();
    const std::optional<std::size_t> start = AddressesOf(command);
    if (!start || (command[*start] != Address && command[*start] != '\0'))
        return bytes;
    const char controller = command[*start + 1];
    const unsigned char code = Byte(command, *start + 2);
    const std::optional<std::string> answer = Answer(code, command.substr(*start + 3));
    bytes += std::string(2, Preamble) + controller + Address;
    if (!answer)
        bytes += Ng;
    else if (answer->empty())
        bytes += Ok;
    else
        bytes += static_cast<char>(code) + *answer;
    return bytes + Terminator();
}

std::string Ic7300Radio::Refusal(std::string_view command) const {
    const std::optional<std::size_t> start = AddressesOf(command);
    const char controller = start ? command[*start + 1] : '\xE0';
    return std::string(command) + Terminator() + std::string(2, Preamble) + controller + Address +
           std::string(Ng) + Terminator();
}

std::optional<std::string> Ic7300Radio::Answer(unsigned char command, std::string_view data) {
    switch (command) {
    case 0x03: // the selected VFO's frequency
        if (data.empty())
            return FrequencyBytes(Of(rxVfo_).hz);
        return std::nullopt;
    case 0x05:
        if (const auto hz = FrequencyOf(data)) {
            Of(rxVfo_).hz = *hz;
            return "";
        }
        return std::nullopt;
    case 0x04: // the selected VFO's mode and filter
        if (data.empty())
            return std::string{static_cast<char>(ModeOf(rxVfo_, Modes).code), static_cast<char>(FilterOne)};
        return std::nullopt;
    case 0x06:
        if ((data.size() == 1 || data.size() == 2) &&
            SetModeOf(rxVfo_, Modes, Byte(data, 0), ModeOf(rxVfo_, Modes).data))
            return "";
        return std::nullopt;
    case 0x07: // VFO mode, VFO A or B; there is no read
        if (data.empty())
            return "";
        if (data.size() == 1 && Byte(data, 0) <= 0x01) {
            Receive(Byte(data, 0) == 0x00 ? Vfo::A : Vfo::B);
            return "";
        }
        return std::nullopt;
    case 0x0F: // split: transmit on the unselected VFO
        if (data.empty())
            return std::string(1, Split() ? '\x01' : '\x00');
        if (data.size() == 1 && Byte(data, 0) <= 0x01) {
            txVfo_ = Byte(data, 0) == 0x01 ? Other(rxVfo_) : rxVfo_;
            return "";
        }
        return std::nullopt;
    case 0x25:
    case 0x26:
        return AnswerVfo(command, data);
    case 0x14:
        return AnswerPower(data);
    case 0x19: // the radio's address
        if (data == "\x00")
            return std::string("\x00", 1) + Address;
        return std::nullopt;
    case 0x1A:
        // The IF filter's width: index 28, 2.4 kHz.
        if (data == "\x03")
            return std::string(data) + '\x28';
        // CI-V transceive (menu 00 71): off, and kept off.
        if (data.substr(0, 3) == std::string_view("\x05\x00\x71", 3)) {
            if (data.size() == 3)
                return std::string(data) + (transceive_ ? '\x01' : '\x00');
            if (data.size() == 4 && Byte(data, 3) <= 0x01) {
                transceive_ = Byte(data, 3) == 0x01;
                return "";
            }
        }
        return std::nullopt;
    case 0x1C:
        return AnswerTransmit(data);
    default:
        return std::nullopt;
    }
}

std::optional<std::string> Ic7300Radio::AnswerVfo(unsigned char command, std::string_view data) {
    // Sub-command 00: the selected VFO, 01: the other one.
    if (data.empty() || Byte(data, 0) > 0x01)
        return std::nullopt;
    const Vfo vfo = Byte(data, 0) == 0x00 ? rxVfo_ : Other(rxVfo_);
    const std::string_view value = data.substr(1);
    if (command == 0x25) {
        if (value.empty())
            return std::string(data.substr(0, 1)) + FrequencyBytes(Of(vfo).hz);
        if (const auto hz = FrequencyOf(value)) {
            Of(vfo).hz = *hz;
            return "";
        }
        return std::nullopt;
    }
    // 26: mode, data mode (00 off, 01..03 D1..D3), filter.
    if (value.empty()) {
        const ModeCode& mode = ModeOf(vfo, Modes);
        return std::string(data.substr(0, 1)) + static_cast<char>(mode.code) + static_cast<char>(mode.data) +
               static_cast<char>(FilterOne);
    }
    if (value.size() <= 3 && SetModeOf(vfo, Modes, Byte(value, 0), value.size() >= 2 && Byte(value, 1) != 0))
        return "";
    return std::nullopt;
}

std::optional<std::string> Ic7300Radio::AnswerPower(std::string_view data) {
    // 14 0A: RF power, 0000..0255 for 0..100 %.
    if (data.empty() || Byte(data, 0) != 0x0A)
        return std::nullopt;
    if (data.size() == 1)
        return "\x0A" + Bcd((powerWatts_ * 255 + 50) / 100, 2);
    const auto level = data.size() == 3 ? FromBcd(data.substr(1)) : std::nullopt;
    if (!level || *level > 255)
        return std::nullopt;
    powerWatts_ = static_cast<int>((*level * 100 + 127) / 255);
    return "";
}

std::optional<std::string> Ic7300Radio::AnswerTransmit(std::string_view data) {
    // 1C 00: transmitting.
    if (data.empty() || Byte(data, 0) != 0x00)
        return std::nullopt;
    if (data.size() == 1)
        return std::string("\x00", 1) + (transmit_ ? '\x01' : '\x00');
    if (data.size() == 2 && Byte(data, 1) <= 0x01) {
        transmit_ = Byte(data, 1) == 0x01;
        return "";
    }
    return std::nullopt;
}

} // namespace tarvex::catsim
