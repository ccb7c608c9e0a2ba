#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvex::catsim {

// One of a radio's own mode codes, with its data variant on or off, against the mode as a Radio keeps it.
struct ModeCode {
    char kept;
    int code;
    bool data;
};

// A simulated transceiver: what its front panel shows (two VFOs, which one receives and which transmits,
// the transmit power), changed by CAT commands and by operator actions. Each radio speaks its own CAT; the
// operator actions and the state line are the same for every radio, so a test drives them all alike.
class Radio {
public:
    enum class Vfo { A, B };

    virtual ~Radio() = default;

    // The byte that ends each CAT command.
    virtual char Terminator() const = 0;
    // Whether the CAT is bytes rather than text.
    virtual bool BinaryCat() const { return false; }
    // Answers one CAT command (without its terminator): every byte the radio sends back, "" for none.
    virtual std::string HandleCat(std::string_view command) = 0;
    // What the radio sends back for a command it cannot carry out in its present state.
    virtual std::string Refusal(std::string_view command) const = 0;

    // Operator actions from outside, one text line each: "dial A 14074000", "vfo B", "split on",
    // "txvfo B", "mode A 2", "power 75", "state". Returns "ok", the state line, or "error: ...".
    std::string HandleControl(std::string_view line);

    // "freqA=14074000 freqB=14074000 vfo=A txvfo=A split=off modeA=2 modeB=2 power=050"
    std::string StateLine() const;

protected:
    // Modes are kept in Yaesu's codes, whatever the radio: 1 LSB, 2 USB, 3 CW, 4 FM, 5 AM, 6 RTTY-LSB,
    // 7 CW-R, 8 DATA-LSB, 9 RTTY-USB, A DATA-FM, B FM-N, C DATA-USB, D AM-N, E C4FM.
    static constexpr std::string_view ModeCodes = "123456789ABCDE";

    struct VfoState {
        std::int64_t hz = 14074000;
        char mode = '2';
    };

    // The entry of table for vfo's mode; the first entry when table lacks it.
    const ModeCode& ModeOf(Vfo vfo, std::span<const ModeCode> table) const;
    // Sets vfo's mode from the radio's code; a mode without a data variant leaves data off. False when
    // table has no such code.
    bool SetModeOf(Vfo vfo, std::span<const ModeCode> table, int code, bool data);

    VfoState& Of(Vfo vfo) { return vfo == Vfo::A ? vfoA_ : vfoB_; }
    const VfoState& Of(Vfo vfo) const { return vfo == Vfo::A ? vfoA_ : vfoB_; }
    static Vfo Other(Vfo vfo) { return vfo == Vfo::A ? Vfo::B : Vfo::A; }
    bool Split() const { return txVfo_ != rxVfo_; }
    // Selects the receiving VFO the way the radios do: a split that was on stays on.
    void Receive(Vfo vfo);

    VfoState vfoA_;
    VfoState vfoB_;
    Vfo rxVfo_ = Vfo::A;
    Vfo txVfo_ = Vfo::A;
    int powerWatts_ = 50; // 0..100
};

// The value of exactly count decimal digits, or nothing.
std::optional<std::int64_t> Digits(std::string_view text, std::size_t count);
// value in decimal, zero-padded to width.
std::string Padded(std::int64_t value, int width);

} // namespace tarvex::catsim
