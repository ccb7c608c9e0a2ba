#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

// The longest rig name, in characters.
inline constexpr std::size_t RigNameMaxLength = 64;

// Why `name` (UTF-8) cannot name an instance of the program, or nothing when it can. The name goes into a
// settings file's name and the window's title, so it holds only what a file name holds on every system the
// program runs on: no control characters, none of < > : " / \ | ? *, no space or dot at either end (where
// "." and ".." and names that look alike but differ would hide), not empty, at most RigNameMaxLength long.
std::optional<std::string> RigNameProblem(std::string_view name);

} // namespace tarvex
