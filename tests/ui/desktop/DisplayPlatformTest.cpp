/*
 * Checks PreferredPlatform, which takes a lookup function for environment variables and returns a
 * Qt platform name or nothing. A table gives each case a map of variables, and a lambda over that
 * map is the lookup, so the cases need no change to the process environment.
 */
#include "app/DisplayPlatform.h"

#include <gtest/gtest.h>
#include <map>

namespace tarvex {
namespace {

TEST(DisplayPlatformTest, WaylandSessionsRunOnXWaylandUnlessTheUserChoseAPlatform) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Wayland with XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "xcb"},
        {"session type only", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}, "xcb"},
        {"Wayland without XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, std::nullopt},
        {"empty DISPLAY", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}, std::nullopt},
        {"user's choice",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         std::nullopt},
        {"empty choice is none",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}},
         "xcb"},
        {"X11 session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, std::nullopt},
        {"no display at all", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A name missing from the map gives nullopt, while an empty value comes back as an empty
        // string. The rows with an empty DISPLAY or QT_QPA_PLATFORM depend on that difference:
        // they expect empty to count as unset.
        const auto variable = [&c](const char* name) -> std::optional<std::string> {
            if (const auto it = c.variables.find(name); it != c.variables.end())
                return it->second;
            return std::nullopt;
        };
        EXPECT_EQ(PreferredPlatform(variable), c.expected);
    }
}

} // namespace
} // namespace tarvex
