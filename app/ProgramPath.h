#pragma once

#include <QString>
#include <filesystem>

namespace tarvex {

// A file name that Qt gives, as the file system spells it: UTF-16 on Windows, where a narrow path is read in
// the ANSI code page and loses every letter outside it (a user's name in the install folder); elsewhere the
// bytes Qt encodes file names in.
std::filesystem::path FileSystemPath(const QString& file);

} // namespace tarvex
