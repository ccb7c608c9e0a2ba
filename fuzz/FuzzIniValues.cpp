// Any value in any key: the integer rule must hold for any text, and settings holding arbitrary texts and
// numbers must survive a save and a load. Numbers and switches come back exactly; a text comes back
// without line breaks, at most 2047 characters long, and unchanged by a second save.
#include "fuzz/FuzzScratchFile.h"
#include "settings/IniFile.h"
#include "settings/SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace {

struct Records {
    tarvex::RigSettings settings;
    tarvex::WindowPlacement placement;
    tarvex::RigLinkSettings rigLink;

    friend bool operator==(const Records&, const Records&) = default;
};

std::string ConsumeText(FuzzedDataProvider& input) {
    // Mostly short texts; sometimes one beyond the length a value is read back to.
    return input.ConsumeBool() ? input.ConsumeRandomLengthString(16)
                               : std::string(input.ConsumeIntegralInRange<std::size_t>(2040, 2100),
                                             input.ConsumeIntegral<char>());
}

Records MakeRecords(FuzzedDataProvider& input) {
    Records records;
    records.settings.SetHeader = ConsumeText(input);
    records.settings.GetHeader = ConsumeText(input);
    records.settings.Terminator = ConsumeText(input);
    records.settings.StrLen = input.ConsumeIntegral<std::int32_t>();
    records.settings.Inverted = input.ConsumeBool();
    // Whole numbers in order, so that the load's pairwise ordering rule leaves them as they are.
    std::int32_t watts = input.ConsumeIntegralInRange(-1000, 1000);
    for (int button = 1; button <= tarvex::PowerButtonValues::Count; ++button) {
        watts += input.ConsumeIntegralInRange(0, 1000);
        records.settings.PButton[button] = std::to_string(watts);
    }
    records.placement.Left = input.ConsumeIntegral<std::int32_t>();
    records.placement.Top = input.ConsumeIntegral<std::int32_t>();
    records.placement.OnTop = input.ConsumeBool();
    records.rigLink.Server = ConsumeText(input);
    records.rigLink.Host = ConsumeText(input);
    records.rigLink.Port = input.ConsumeIntegral<std::int32_t>();
    records.rigLink.PollMs = input.ConsumeIntegral<std::int32_t>();
    return records;
}

Records SaveAndLoad(const tarvex::SettingsStore& store, const Records& records) {
    store.SaveSettings(records.settings, records.placement, records.rigLink);
    Records loaded;
    tarvex::SettingsStore(store.File()).LoadSettings(loaded.settings, loaded.placement, loaded.rigLink);
    return loaded;
}

bool IsReadBackForm(const std::string& text) {
    return text.size() <= tarvex::IniMaxValueLength && text.find_first_of("\r\n") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);

    const std::string raw = input.ConsumeRandomLengthString(64);
    (void)tarvex::ParseIniInteger(raw);
    (void)tarvex::TryStrToInt(raw);

    const Records records = MakeRecords(input);
    const tarvex::SettingsStore store(tarvex::fuzz::ScratchDirectory() / "RuzUzivezi.ini");
    const Records once = SaveAndLoad(store, records);
    const Records twice = SaveAndLoad(store, once);

    const bool numbersKept =
        once.settings.StrLen == records.settings.StrLen &&
        once.settings.Inverted == records.settings.Inverted &&
        once.settings.PButton == records.settings.PButton && once.placement == records.placement &&
        once.rigLink.Port == records.rigLink.Port && once.rigLink.PollMs == records.rigLink.PollMs;
    const bool textsInForm = IsReadBackForm(once.settings.SetHeader) &&
                             IsReadBackForm(once.settings.GetHeader) &&
                             IsReadBackForm(once.settings.Terminator) &&
                             IsReadBackForm(once.rigLink.Server) && IsReadBackForm(once.rigLink.Host);
    if (!numbersKept || !textsInForm || !(twice == once))
        std::abort();
    return 0;
}
