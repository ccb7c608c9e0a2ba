#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tarvex {

// The Qt platform plugin the panel asks for instead of Qt's own choice, or nothing. On a Wayland session a
// window can neither keep itself on top nor place itself, and the panel needs both; so where XWayland is
// there (DISPLAY is set) the panel runs on "xcb", unless the user chose a platform (QT_QPA_PLATFORM).
// `variable` gives an environment variable's value, nothing when it is unset.
std::optional<std::string>
PreferredPlatform(const std::function<std::optional<std::string>(const char* name)>& variable);

} // namespace tarvex
