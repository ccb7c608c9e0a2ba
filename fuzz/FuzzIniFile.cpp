// Whole settings files of any bytes. Loading must not crash, and a file the program has loaded and saved
// must load back to the same settings, failing at the same place when the first load failed: a save never
// changes or loses what the operator had. The power buttons follow the load's own rule on every load: a
// value greater than the next stored one takes that one's text, so buttons out of order move again, exactly
// so, and buttons in order stay as they are. A file the store cannot read (one holding a zero byte) is never
// replaced: its save is refused and the file keeps every byte.
#include "fuzz/FuzzScratchFile.h"
#include "settings/SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

// The buttons a load makes of these saved ones; nothing when one is not a whole number (the load stops
// there).
std::optional<tarvex::PowerButtonValues> ReloadedButtons(const tarvex::PowerButtonValues& saved) {
    tarvex::PowerButtonValues reloaded = saved;
    for (int button = 1; button < tarvex::PowerButtonValues::Count; ++button) {
        const auto watts = tarvex::TryStrToInt(saved[button]);
        const auto next = tarvex::TryStrToInt(saved[button + 1]);
        if (!watts || !next)
            return std::nullopt;
        if (*watts > *next)
            reloaded[button] = saved[button + 1];
    }
    return reloaded;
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

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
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
    try {
        store.SaveSettings(first.settings, first.placement, first.rigLink);
    } catch (const tarvex::SettingsWriteError&) {
        if (bytes.find('\0') == std::string_view::npos || ReadBytes(store.File()) != bytes)
            std::abort();
        return 0;
    }
    Loaded second = Load(store);
    const std::optional<tarvex::PowerButtonValues> reloaded = ReloadedButtons(first.settings.PButton);
    if (reloaded && !(second.settings.PButton == *reloaded))
        std::abort();
    second.settings.PButton = first.settings.PButton;
    if (!(second == first))
        std::abort();
    return 0;
}
