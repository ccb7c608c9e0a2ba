/*
 * Gives the fuzz targets real files to work on. The directory is created on first use, its name
 * carrying the process id so that targets running side by side do not overwrite each other's
 * files. Normal exit removes it; an abort runs no static destructors and leaves it behind.
 */
#include "fuzz/FuzzScratchFile.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tarvex::fuzz {

namespace {

struct Scratch {
    std::filesystem::path directory;

    Scratch() {
        // Memory-backed when the system has it: the targets write a file per input.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        directory = base / ("tarvex-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory);
    }
    ~Scratch() {
        std::error_code ignored;
        // The error_code overload does not throw on a failed removal, which would end the process
        // from a destructor.
        std::filesystem::remove_all(directory, ignored);
    }
};

} // namespace

const std::filesystem::path& ScratchDirectory() {
    static const Scratch scratch;
    return scratch.directory;
}

std::filesystem::path WriteScratchFile(std::string_view name, std::string_view bytes) {
    std::filesystem::path file = ScratchDirectory() / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Also catches a failed open or write, since the stream stays in its failed state.
    if (!out.flush())
        std::abort();
    return file;
}

} // namespace tarvex::fuzz
