/*
 * Converts a Qt file name through wide characters on Windows and through Qt's encoded bytes
 * elsewhere.
 */
#include "app/ProgramPath.h"

#include <QFile>

namespace tarvex {

std::filesystem::path FileSystemPath(const QString& file) {
#ifdef _WIN32
    return std::filesystem::path(file.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(file).toStdString());
#endif
}

} // namespace tarvex
