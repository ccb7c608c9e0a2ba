#include "tests/support/Files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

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

} // namespace tarvex::test
