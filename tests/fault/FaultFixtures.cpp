#include "tests/fault/FaultFixtures.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/mount.h>

namespace tarvex::test {

namespace fs = std::filesystem;

ScratchMount::ScratchMount(const fs::path& where, std::size_t bytes) : where_(where) {
    fs::create_directories(where_);
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = mount("tarvex-fault", where_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

ScratchMount::~ScratchMount() {
    if (mounted_)
        umount2(where_.c_str(), MNT_DETACH);
}

bool ScratchMount::MakeReadOnly() {
    return mount("tarvex-fault", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void ScratchMount::FillLeaving(std::size_t left) const {
    std::ofstream filler(where_ / "filler", std::ios::binary);
    const std::string block(512, 'x');
    while (fs::space(where_).available > left + block.size() && filler.write(block.data(), block.size()))
        filler.flush();
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &savedAction_);
    getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit limit{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &savedAction_, nullptr);
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace tarvex::test
