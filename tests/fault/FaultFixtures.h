#pragma once

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace tarvex::test {

// A small tmpfs mounted for one test, so that a full disk and a read-only directory are real even for root,
// whom permission bits do not stop. The first one moves the test program into a mount namespace of its own
// (inside a user namespace where it lacks the right to mount), so that it needs no privileges and nothing it
// mounts outlives it. Mounted() says whether that worked.
class ScratchMount {
public:
    ScratchMount(const std::filesystem::path& where, std::size_t bytes);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool Mounted() const { return mounted_; }
    bool MakeReadOnly();
    // Fills the file system until fewer than `left` bytes are free.
    void FillLeaving(std::size_t left) const;

private:
    std::filesystem::path where_;
    bool mounted_ = false;
};

// Limits the size of any file this process writes while it lives (RLIMIT_FSIZE), with SIGXFSZ ignored so that
// a write past the limit fails with EFBIG instead of ending the process: a full disk without privileges.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    struct sigaction savedAction_ {};
};

} // namespace tarvex::test
