#pragma once

#include <filesystem>
#include <string_view>

namespace tarvex::fuzz {

// A directory of this process's own, emptied at exit, for targets whose code under test reads and writes
// real files.
const std::filesystem::path& ScratchDirectory();

// Writes the bytes to a file of that directory and returns its path.
std::filesystem::path WriteScratchFile(std::string_view name, std::string_view bytes);

} // namespace tarvex::fuzz
