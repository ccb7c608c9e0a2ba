/*
 * Holds the behaviour the simulated radios share: number parsing and formatting, translation
 * between a radio's mode codes and the kept ones, and the operator's text commands. HandleControl
 * splits a line into words and changes the same VFO, split, mode and power fields that CAT
 * handlers use, so a change made either way shows in StateLine. Split is not stored but follows
 * from the receiving and transmitting VFOs being different.
 */
#include "tools/catsim/Radio.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <vector>

namespace tarvex::catsim {

namespace {

std::optional<Radio::Vfo> VfoName(std::string_view text) {
    if (text == "A" || text == "a")
        return Radio::Vfo::A;
    if (text == "B" || text == "b")
        return Radio::Vfo::B;
    return std::nullopt;
}

char VfoLetter(Radio::Vfo vfo) {
    return vfo == Radio::Vfo::A ? 'A' : 'B';
}

// Runs of whitespace count as one separator, so a blank line yields no words at all.
std::vector<std::string> Words(std::string_view line) {
    std::istringstream stream{std::string(line)};
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

} // namespace

// The count check comes first so that front() never sees an empty view. The minus sign is refused
// by hand because from_chars would accept it for a signed type. Stray characters and values too
// large for 64 bits also give nothing.
std::optional<std::int64_t> Digits(std::string_view text, std::size_t count) {
    if (text.size() != count || count == 0 || text.front() == '-')
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The width is a minimum: 75 at width 3 gives "075", but 100 at width 2 still gives "100".
std::string Padded(std::int64_t value, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
    return buffer;
}

const ModeCode& Radio::ModeOf(Vfo vfo, std::span<const ModeCode> table) const {
    for (const ModeCode& mode : table)
        if (mode.kept == Of(vfo).mode)
            return mode;
    // The table must not be empty. The reference returned points into it, so the table has to
    // outlive its use.
    return table.front();
}

bool Radio::SetModeOf(Vfo vfo, std::span<const ModeCode> table, int code, bool data) {
    // The first pass looks for the requested data setting, the second falls back to data off. When
    // several entries share a code and data setting, the earliest wins, so table order decides
    // which kept mode a code sets.
    for (const bool wanted : {data, false})
        for (const ModeCode& mode : table)
            if (mode.code == code && mode.data == wanted) {
                Of(vfo).mode = mode.kept;
                return true;
            }
    return false;
}

void Radio::Receive(Vfo vfo) {
    // Split must be read before rxVfo_ changes, since it compares the two VFOs. Receiving on A and
    // transmitting on B, a switch to B moves the transmitter to A.
    const bool split = Split();
    rxVfo_ = vfo;
    txVfo_ = split ? Other(vfo) : vfo;
}

std::string Radio::HandleControl(std::string_view line) {
    const std::vector<std::string> words = Words(line);
    if (words.empty())
        return "error: empty command";
    const std::string& verb = words.front();
    // A missing word reads as an empty view; the others point into words and are valid only during
    // this call.
    const auto argument = [&](std::size_t index) -> std::string_view {
        return index < words.size() ? std::string_view(words[index]) : std::string_view();
    };

    if (verb == "state" && words.size() == 1)
        return StateLine();
    if (verb == "dial" && words.size() == 3) {
        const auto vfo = VfoName(argument(1));
        // Passing the text's own size as the count allows any number of digits, leaving the limit
        // to the range check.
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
        Receive(*vfo);
        return "ok";
    }
    if (verb == "txvfo" && words.size() == 2) {
        const auto vfo = VfoName(argument(1));
        if (!vfo)
            return "error: usage: txvfo A|B";
        // Only the transmitter moves, so naming the receiving VFO ends a split and naming the
        // other starts one.
        txVfo_ = *vfo;
        return "ok";
    }
    if (verb == "split" && words.size() == 2 && (argument(1) == "on" || argument(1) == "off")) {
        txVfo_ = argument(1) == "on" ? Other(rxVfo_) : rxVfo_;
        return "ok";
    }
    if (verb == "mode" && words.size() == 3) {
        const auto vfo = VfoName(argument(1));
        // Codes are matched exactly, so "A" is accepted and "a" is not, unlike the VFO letters.
        if (!vfo || argument(2).size() != 1 || ModeCodes.find(argument(2).front()) == std::string_view::npos)
            return "error: usage: mode A|B CODE (1 LSB, 2 USB, 3 CW, 4 FM, 5 AM, ...)";
        Of(*vfo).mode = argument(2).front();
        return "ok";
    }
    if (verb == "power" && words.size() == 2) {
        const auto watts = Digits(argument(1), argument(1).size());
        if (!watts || *watts > 100)
            return "error: usage: power 0..100";
        powerWatts_ = static_cast<int>(*watts);
        return "ok";
    }
    // Known verbs with the wrong number of words also end here, as does "split" with anything but
    // on or off.
    return "error: unknown command '" + verb + "'";
}

std::string Radio::StateLine() const {
    std::ostringstream line;
    line << "freqA=" << vfoA_.hz << " freqB=" << vfoB_.hz << " vfo=" << VfoLetter(rxVfo_)
         << " txvfo=" << VfoLetter(txVfo_) << " split=" << (Split() ? "on" : "off") << " modeA=" << vfoA_.mode
         << " modeB=" << vfoB_.mode << " power=" << Padded(powerWatts_, 3);
    return line.str();
}

} // namespace tarvex::catsim
