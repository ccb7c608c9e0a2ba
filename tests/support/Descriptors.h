#pragma once

#include <string_view>

namespace tarvex::test {

// Writes all of bytes to the file descriptor (a pipe, socket or terminal), however many writes it takes;
// raises std::runtime_error with the system's reason when a write fails.
void WriteAll(int fd, std::string_view bytes);

} // namespace tarvex::test
