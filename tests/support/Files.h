#pragma once

#include <filesystem>
#include <string>

namespace tarvex::test {

// The whole file as bytes; raises std::runtime_error when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// Replaces the file with these bytes; raises std::runtime_error when they cannot all be written.
void WriteFile(const std::filesystem::path& file, const std::string& bytes);

// A new folder of its own in the system's temporary folder, named "<prefix><random>", removed with all it
// holds when the object goes. Raises std::runtime_error when it cannot be made.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "tarvex-");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace tarvex::test
