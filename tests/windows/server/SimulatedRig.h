#pragma once

// The one radio behind the fake OmniRig: its VFOs, split, mode and transmit power menu, changed by the
// client's writes and by the test's hand on the radio. No COM here.

#include <string>
#include <vector>
#include <windows.h>

namespace tarvex::test::fake {

class SimulatedRig {
public:
    LONG FreqA() const { return freqA_; }
    LONG FreqB() const { return freqB_; }
    LONG Vfo() const;
    LONG Split() const;
    LONG Mode() const { return mode_; }
    int Power() const { return power_; }

    // Writes as they come from the client, recorded in order. A code the radio does not know changes nothing.
    void WriteFreqA(LONG hz);
    void WriteFreqB(LONG hz);
    void WriteVfo(LONG code);
    void WriteSplit(LONG code);
    void WriteMode(LONG code);
    void WriteDialogVisible(VARIANT_BOOL visible);
    // The radio's answer to a raw command: the power menu's reading, nothing for a set it accepts, "?;" else.
    std::string SendCustomCommand(const std::string& command, LONG replyLength, const std::string& replyEnd);
    void RecordUnused(int slot);

    // The operator's hand on the radio.
    void Dial(char vfo, LONG hz);
    void SetSplit(bool on);
    void SetPower(int watts) { power_ = watts; }
    // The menu the power command reads and sets, e.g. "EX048" with three digits.
    void SetPowerMenu(std::string header, int digits);

    // Every write in arrival order, e.g. "Vfo 4096", "FreqB 14075000", "SendCustomCommand EX048;|9|;".
    const std::vector<std::string>& Writes() const { return writes_; }
    void ClearWrites() { writes_.clear(); }

private:
    void Record(std::string write) { writes_.push_back(std::move(write)); }

    LONG freqA_ = 14074000;
    LONG freqB_ = 14076000;
    bool onB_ = false;
    bool split_ = false;
    LONG mode_ = 0x800000;
    int power_ = 50;
    std::string powerMenu_ = "EX048";
    int powerDigits_ = 3;
    std::vector<std::string> writes_;
};

} // namespace tarvex::test::fake
