// The power logic under arbitrary settings and arbitrary CustomReply bytes, interleaved with power-button
// clicks. Checks that a reading is shown in the hint, that a set command is the set header, the wattage
// zero-padded to the width of the last reading (as the hint showed it), and the terminator, and that replies
// of other rigs change nothing.
#include "power/TxPower.h"
#include "settings/IntegerText.h"
#include "tests/support/TestRigServer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <optional>
#include <string>

namespace {

using tarvex::RigVariant;

struct RecordingPanel final : tarvex::IPowerPanel {
    int delayInterval = 0;
    std::string hint;
    void SetDelayedAskTxPWRInterval(int ms) override { delayInterval = ms; }
    void SetPowerBarPosition(int) override {}
    void SetPowerBarHint(const std::string& text) override { hint = text; }
    void ShowMessage(const std::string&) override {}
};

tarvex::RigSettings MakeSettings(FuzzedDataProvider& input) {
    tarvex::RigSettings settings;
    settings.SetHeader = input.ConsumeRandomLengthString(8);
    settings.GetHeader = input.ConsumeRandomLengthString(8);
    settings.Terminator = input.ConsumeRandomLengthString(3);
    settings.StrLen = input.ConsumeIntegral<std::int32_t>();
    for (int button = 1; button <= tarvex::PowerButtonValues::Count; ++button) {
        // Mostly whole numbers, so that the bar is reached; sometimes any text.
        settings.PButton[button] = input.ConsumeBool() ? std::to_string(input.ConsumeIntegral<std::int16_t>())
                                                       : input.ConsumeRandomLengthString(6);
    }
    return settings;
}

// The set header, the wattage zero-padded to the width of the reading, and the terminator, announcing no
// answer; with the reading unknown, padded to any width.
void CheckSetCommand(const tarvex::RigSettings& settings, const std::optional<std::string>& reading,
                     const std::string& value, const tarvex::test::TestRigServer& rig) {
    if (rig.sentCommands.empty())
        std::abort();
    const tarvex::VariantArray* array = rig.sentCommands.back().command.Array();
    const std::string sent = array ? std::string(array->data.begin(), array->data.end()) : std::string();
    std::string padded = value;
    const std::size_t width =
        reading ? reading->size()
                : sent.size() - std::min(sent.size(), settings.SetHeader.size() + settings.Terminator.size());
    if (padded.size() < width)
        padded.insert(0, width - padded.size(), '0');
    if (sent != settings.SetHeader + padded + settings.Terminator ||
        rig.sentCommands.back().replyLength != tarvex::TxPower::NoAnswerLength ||
        !(rig.sentCommands.back().replyEnd == RigVariant::ByteArray(tarvex::TxPower::NoAnswerEnd)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const tarvex::RigSettings settings = MakeSettings(input);
    RecordingPanel panel;
    tarvex::TxPower power(settings, panel);
    auto rig = std::make_shared<tarvex::test::TestRigServer>();
    tarvex::TOmniRigX rigLink(rig);
    rigLink.Connect();

    // The last reading as the hint shows it; unknown after a reading that could not be drawn.
    std::optional<std::string> reading = "";
    while (input.remaining_bytes() > 0) {
        if (input.ConsumeIntegralInRange(0, 3) == 0) {
            const int button = input.ConsumeIntegralInRange(1, tarvex::PowerButtonValues::Count);
            const std::size_t sentBefore = rig->sentCommands.size();
            power.PowerButtonClick(rigLink, button);
            const bool sent = rig->sentCommands.size() != sentBefore;
            if (reading && reading->empty()) {
                // Nothing is set before the first reading.
                if (sent)
                    std::abort();
            } else if (reading || sent) {
                CheckSetCommand(settings, reading, settings.PButton[button], *rig);
                if (panel.delayInterval != tarvex::TxPower::ReadBackDelayMs)
                    std::abort();
            }
            continue;
        }
        const std::int32_t rigNumber = input.ConsumeBool() ? 1 : input.ConsumeIntegral<std::int32_t>();
        const RigVariant command = RigVariant::ByteArray(input.ConsumeRandomLengthString(16));
        const RigVariant reply = RigVariant::ByteArray(input.ConsumeRandomLengthString(16));
        const std::string hintBefore = panel.hint;
        const int delayBefore = panel.delayInterval;
        try {
            power.RigCustomReply(rigNumber, 1, command, reply);
        } catch (const tarvex::ConversionError&) {
            // A reading or a button that is not a whole number: the reading is kept, the hint is not.
            if (rigNumber != 1 || panel.hint != hintBefore)
                std::abort();
            reading.reset();
            continue;
        }
        if (rigNumber != 1 && (panel.hint != hintBefore || panel.delayInterval != delayBefore))
            std::abort();
        if (panel.hint != hintBefore) {
            if (!panel.hint.ends_with(" W"))
                std::abort();
            reading = panel.hint.substr(0, panel.hint.size() - 2);
        }
    }
    return 0;
}
