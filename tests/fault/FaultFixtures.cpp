/*
 * Makes disk failures real for a test by asking the kernel for them. One fixture mounts a small
 * tmpfs, after moving the process into its own mount namespace at first use, and can then fill it
 * or turn it read-only. The other lowers the process's file size limit and puts it back when
 * destroyed.
 */
#include "tests/fault/FaultFixtures.h"

#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace tarvex::test {

namespace fs = std::filesystem;

namespace {

bool WriteProcFile(const char* file, const std::string& text) {
    const int fd = open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The kernel takes an id map in a single write, so a short write counts as failure and is not
    // continued.
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// Root gets a private mount namespace; anyone else (or a root without CAP_SYS_ADMIN, as in many containers)
// a user namespace too, in which it is root over its own mounts. The process must still be single-threaded.
bool EnterOwnMountNamespace() {
    if (unshare(CLONE_NEWNS) == 0)
        return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    // Read before unshare, since in the new user namespace the ids stay unmapped until the maps
    // are written. User 1000 gives "0 1000 1": root inside is 1000 outside.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    // The order matters: an unprivileged process may write gid_map only after setgroups is denied.
    return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
           WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           WriteProcFile("/proc/self/setgroups", "deny") &&
           WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

bool MayMount() {
    // Tried once per process; later mounts reuse the result, failure included.
    static const bool entered = EnterOwnMountNamespace();
    return entered;
}

} // namespace

ScratchMount::ScratchMount(const fs::path& where, std::size_t bytes) : where_(where) {
    fs::create_directories(where_);
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = MayMount() && mount("tarvex-fault", where_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

ScratchMount::~ScratchMount() {
    // Detaching works even while files there are still open.
    if (mounted_)
        umount2(where_.c_str(), MNT_DETACH);
}

bool ScratchMount::MakeReadOnly() {
    return mount("tarvex-fault", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void ScratchMount::FillLeaving(std::size_t left) const {
    std::ofstream filler(where_ / "filler", std::ios::binary);
    const std::string block(512, 'x');
    // Without the flush the blocks would sit in the stream's buffer and the free space would not
    // fall.
    while (fs::space(where_).available > left + block.size() && filler.write(block.data(), block.size()))
        filler.flush();
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &savedAction_);
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Only the soft limit drops; keeping the hard one lets an unprivileged process raise it again.
    const rlimit limit{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    // The limit goes back before the signal's action, so SIGXFSZ stays ignored while the limit is
    // low.
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &savedAction_, nullptr);
}

} // namespace tarvex::test
