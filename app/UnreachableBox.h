#pragma once

#include <string>

namespace tarvex {

// What the operator chose when the rig server cannot be reached at start-up.
enum class UnreachableChoice { RigSettings, Retry, Exit };

// The start-up box of a server the program itself can set up: `message` ("rigctld is not reachable at
// HOST:PORT"), the `detail` below it when there is one, and the buttons "Rig settings…" (the default),
// "Retry" and "Exit" (also Escape and the close box).
UnreachableChoice AskWhenUnreachable(const std::string& message, const std::string& detail);

} // namespace tarvex
