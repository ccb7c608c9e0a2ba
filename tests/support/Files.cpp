#include "tests/support/Files.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tarvex::test {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw std::runtime_error("cannot open " + file.string());
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << bytes;
    stream.flush();
    if (!stream)
        throw std::runtime_error("cannot write " + file.string());
}

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    const std::filesystem::path parent = std::filesystem::temp_directory_path();
    std::random_device random;
    // A name another process took first is not ours: another one then.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = parent / (prefix + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate;
            return;
        }
        if (error)
            throw std::runtime_error("cannot create " + candidate.string() + ": " + error.message());
    }
    throw std::runtime_error("cannot find a free folder name in " + parent.string());
}

TemporaryFolder::~TemporaryFolder() {
    // The test's own checks have run; what it leaves behind is removed as far as it can be.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace tarvex::test
