// Whole settings files of any bytes. Loading must not crash, and a file the program has loaded and saved
// must load back to the same settings, failing at the same place when the first load failed: a save never
// changes or loses what the operator had. The one exception is the load's own rule for power buttons out of
// order, which compares each stored value with the next stored one and so may move them again on every
// load; buttons already in order must stay as they are.
#include "fuzz/FuzzScratchFile.h"
#include "settings/SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Loaded {
    tarvex::RigSettings settings;
    tarvex::WindowPlacement placement;
    tarvex::RigLinkSettings rigLink;
    std::optional<std::string> error;

    friend bool operator==(const Loaded&, const Loaded&) = default;
};

bool InOrder(const tarvex::PowerButtonValues& buttons) {
    for (int button = 1; button < tarvex::PowerButtonValues::Count; ++button) {
        const auto watts = tarvex::TryStrToInt(buttons[button]);
        const auto next = tarvex::TryStrToInt(buttons[button + 1]);
        if (!watts || !next || *watts > *next)
            return false;
    }
    return true;
}

Loaded Load(const tarvex::SettingsStore& file) {
    Loaded loaded;
    tarvex::SettingsStore store(file.File());
    try {
        store.LoadSettings(loaded.settings, loaded.placement, loaded.rigLink);
    } catch (const tarvex::ConversionError& error) {
        loaded.error = error.what();
    }
    return loaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tarvex::SettingsStore store(tarvex::fuzz::WriteScratchFile("RuzUzivezi.ini", bytes));

    Loaded first;
    try {
        store.LoadSettings(first.settings, first.placement, first.rigLink);
    } catch (const tarvex::ConversionError& error) {
        first.error = error.what();
    }
    store.SaveSettings(first.settings, first.placement, first.rigLink);
    Loaded second = Load(store);
    if (!InOrder(first.settings.PButton))
        second.settings.PButton = first.settings.PButton;
    if (!(second == first))
        std::abort();
    return 0;
}
