/*
 * Decides from four environment variables, read through the caller's function, whether to ask Qt
 * for "xcb".
 */
#include "app/DisplayPlatform.h"

namespace tarvex {

std::optional<std::string>
PreferredPlatform(const std::function<std::optional<std::string>(const char* name)>& variable) {
    const auto isSet = [&variable](const char* name) {
        const auto value = variable(name);
        // A variable set to an empty string counts as unset.
        return value && !value->empty();
    };
    const bool wayland = isSet("WAYLAND_DISPLAY") || variable("XDG_SESSION_TYPE") == "wayland";
    if (wayland && isSet("DISPLAY") && !isSet("QT_QPA_PLATFORM"))
        return "xcb";
    return std::nullopt;
}

} // namespace tarvex
