#include "tools/catsim/YaesuRadio.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

namespace tarvex::catsim {

namespace {

constexpr std::string_view Unknown = "?;";
constexpr std::string_view RadioId = "0570"; // FT-991
constexpr std::string_view ModeCodes = "123456789ABCDE";

std::optional<std::int64_t> Digits(std::string_view text, std::size_t count) {
    if (text.size() != count || count == 0)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.front() == '-')
        return std::nullopt;
    return value;
}

std::string Padded(std::int64_t value, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
    return buffer;
}

std::optional<YaesuRadio::Vfo> VfoName(std::string_view text) {
    if (text == "A" || text == "a")
        return YaesuRadio::Vfo::A;
    if (text == "B" || text == "b")
        return YaesuRadio::Vfo::B;
    return std::nullopt;
}

YaesuRadio::Vfo Other(YaesuRadio::Vfo vfo) {
    return vfo == YaesuRadio::Vfo::A ? YaesuRadio::Vfo::B : YaesuRadio::Vfo::A;
}

char VfoLetter(YaesuRadio::Vfo vfo) {
    return vfo == YaesuRadio::Vfo::A ? 'A' : 'B';
}

std::vector<std::string> Words(std::string_view line) {
    std::istringstream stream{std::string(line)};
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

} // namespace

std::string YaesuRadio::HandleCat(std::string_view command) {
    if (command.size() < 2)
        return std::string(Unknown);
    const std::string_view name = command.substr(0, 2);
    const std::string_view args = command.substr(2);

    if (name == "ID" && args.empty())
        return "ID" + std::string(RadioId) + ";";
    if (name == "AI") {
        if (args.empty())
            return autoInfo_ ? "AI1;" : "AI0;";
        if (args == "0" || args == "1") {
            autoInfo_ = args == "1";
            return "";
        }
    }
    if (name == "PS") {
        if (args.empty())
            return "PS1;";
        if (args == "1")
            return "";
    }
    if (name == "FA" || name == "FB") {
        VfoState& vfo = Of(name == "FA" ? Vfo::A : Vfo::B);
        if (args.empty())
            return std::string(name) + Padded(vfo.hz, 9) + ";";
        if (const auto hz = Digits(args, 9)) {
            vfo.hz = *hz;
            return "";
        }
    }
    if (name == "FT") {
        // Reads give 0/1; writes take 2/3 (and, like the radio, 0/1) for transmit on A/B.
        if (args.empty())
            return txVfo_ == Vfo::A ? "FT0;" : "FT1;";
        if (args.size() == 1 && std::string_view("0123").find(args.front()) != std::string_view::npos) {
            txVfo_ = (args.front() == '0' || args.front() == '2') ? Vfo::A : Vfo::B;
            return "";
        }
    }
    if (name == "MD" && !args.empty() && args.front() == '0') {
        if (args.size() == 1)
            return std::string("MD0") + Of(rxVfo_).mode + ";";
        if (args.size() == 2 && ModeCodes.find(args[1]) != std::string_view::npos) {
            Of(rxVfo_).mode = args[1];
            return "";
        }
    }
    if (name == "SH" && !args.empty() && args.front() == '0') {
        if (args.size() == 1)
            return "SH0" + Padded(widthCode_, 2) + ";";
        if (const auto code = Digits(args.substr(1), 2)) {
            widthCode_ = static_cast<int>(*code);
            return "";
        }
    }
    if (name == "NA" && !args.empty() && args.front() == '0') {
        if (args.size() == 1)
            return narrow_ ? "NA01;" : "NA00;";
        if (args == "00" || args == "01") {
            narrow_ = args == "01";
            return "";
        }
    }
    if (name == "TX") {
        if (args.empty())
            return transmit_ ? "TX1;" : "TX0;";
        if (args == "0" || args == "1") {
            transmit_ = args == "1";
            return "";
        }
    }
    // Radio information 6 (VFO B transmits) and 7 (VFO A receives): the FT-991A's answers that flrig 1.4.7
    // reads for split, which it reports when the two digits agree (measured).
    if (name == "RI" && args == "6")
        return txVfo_ == Vfo::B ? "RI61;" : "RI60;";
    if (name == "RI" && args == "7")
        return rxVfo_ == Vfo::A ? "RI71;" : "RI70;";
    if (name == "IF" && args.empty())
        return InformationReply();
    if (name == "EX" && args.size() >= 3) {
        const auto menu = menus_.find(std::string(args.substr(0, 3)));
        if (menu != menus_.end()) {
            const std::string_view value = args.substr(3);
            MenuItem& item = menu->second;
            if (value.empty())
                return "EX" + menu->first + item.value + ";";
            const auto number = Digits(value, item.value.size());
            if (number && *number <= item.highest) {
                item.value = value;
                return "";
            }
        }
    }
    return std::string(Unknown);
}

std::string YaesuRadio::InformationReply() const {
    // IF: memory channel, VFO-A frequency, clarifier, RX/TX clarifier, mode, VFO mode, CTCSS, 00, shift.
    return "IF001" + Padded(vfoA_.hz, 9) + "+000000" + vfoA_.mode + "00000;";
}

std::string YaesuRadio::HandleControl(std::string_view line) {
    const std::vector<std::string> words = Words(line);
    if (words.empty())
        return "error: empty command";
    const std::string& verb = words.front();
    const auto argument = [&](std::size_t index) -> std::string_view {
        return index < words.size() ? std::string_view(words[index]) : std::string_view();
    };

    if (verb == "state" && words.size() == 1)
        return StateLine();
    if (verb == "dial" && words.size() == 3) {
        const auto vfo = VfoName(argument(1));
        const auto hz = Digits(argument(2), argument(2).size());
        if (!vfo || !hz || *hz > 999999999)
            return "error: usage: dial A|B HZ";
        Of(*vfo).hz = *hz;
        return "ok";
    }
    if (verb == "vfo" && words.size() == 2) {
        const auto vfo = VfoName(argument(1));
        if (!vfo)
            return "error: usage: vfo A|B";
        // Swapping the receiving VFO keeps split as it was.
        const bool split = txVfo_ != rxVfo_;
        rxVfo_ = *vfo;
        txVfo_ = split ? Other(*vfo) : *vfo;
        return "ok";
    }
    if (verb == "txvfo" && words.size() == 2) {
        const auto vfo = VfoName(argument(1));
        if (!vfo)
            return "error: usage: txvfo A|B";
        txVfo_ = *vfo;
        return "ok";
    }
    if (verb == "split" && words.size() == 2 && (argument(1) == "on" || argument(1) == "off")) {
        txVfo_ = argument(1) == "on" ? Other(rxVfo_) : rxVfo_;
        return "ok";
    }
    if (verb == "mode" && words.size() == 3) {
        const auto vfo = VfoName(argument(1));
        if (!vfo || argument(2).size() != 1 || ModeCodes.find(argument(2).front()) == std::string_view::npos)
            return "error: usage: mode A|B CODE (1 LSB, 2 USB, 3 CW, 4 FM, 5 AM, ...)";
        Of(*vfo).mode = argument(2).front();
        return "ok";
    }
    if (verb == "power" && words.size() == 2) {
        const auto watts = Digits(argument(1), argument(1).size());
        if (!watts || *watts > 100)
            return "error: usage: power 0..100";
        menus_.at(PowerMenu).value = Padded(*watts, 3);
        return "ok";
    }
    return "error: unknown command '" + verb + "'";
}

std::string YaesuRadio::StateLine() const {
    std::ostringstream line;
    line << "freqA=" << vfoA_.hz << " freqB=" << vfoB_.hz << " vfo=" << VfoLetter(rxVfo_)
         << " txvfo=" << VfoLetter(txVfo_) << " split=" << (txVfo_ != rxVfo_ ? "on" : "off")
         << " modeA=" << vfoA_.mode << " modeB=" << vfoB_.mode << " power=" << menus_.at(PowerMenu).value;
    return line.str();
}

} // namespace tarvex::catsim
