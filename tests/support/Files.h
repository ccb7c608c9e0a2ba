#pragma once

#include <filesystem>
#include <string>

namespace tarvex::test {

// The whole file as bytes; raises std::runtime_error when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// Replaces the file with these bytes; raises std::runtime_error when they cannot all be written.
void WriteFile(const std::filesystem::path& file, const std::string& bytes);

} // namespace tarvex::test
