#include "settings/IniFile.h"

#include "settings/IntegerText.h"

#include <SimpleIni.h>
#include <cstdio>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tarvex {

namespace fs = std::filesystem;

namespace {

std::FILE* OpenForWriting(const fs::path& file) {
#ifdef _WIN32
    return _wfopen(file.c_str(), L"wb");
#else
    return std::fopen(file.c_str(), "wb");
#endif
}

bool FlushToDisk(std::FILE* stream) {
    if (std::fflush(stream) != 0)
        return false;
#ifdef _WIN32
    return _commit(_fileno(stream)) == 0;
#else
    return fsync(fileno(stream)) == 0;
#endif
}

// Writes the whole file and flushes it to disk; a file left half-written is removed.
bool WriteDurably(const fs::path& file, const std::string& data) {
    std::FILE* stream = OpenForWriting(file);
    if (stream == nullptr)
        return false;
    const bool written =
        std::fwrite(data.data(), 1, data.size(), stream) == data.size() && FlushToDisk(stream);
    if (std::fclose(stream) == 0 && written)
        return true;
    std::error_code ignored; // the write has already failed; this is only tidying up
    fs::remove(file, ignored);
    return false;
}

bool ReadWhole(const fs::path& file, std::string& data) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error)
        return false;
    std::ifstream stream(file, std::ios::binary);
    data.resize(static_cast<std::size_t>(size));
    stream.read(data.data(), static_cast<std::streamsize>(size));
    return stream.gcount() == static_cast<std::streamsize>(size);
}

} // namespace

std::optional<std::int32_t> ParseIniInteger(std::string_view value) {
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
        return TryStrToInt("$" + std::string(value.substr(2)));
    return TryStrToInt(value);
}

struct IniFile::Document {
    // Not UTF-8: the bytes stay as they are. One value per key, no multi-line values.
    CSimpleIniA ini{false, false, false};
};

IniFile::IniFile() : document_(std::make_unique<Document>()) {
    // "Key=Value" as the profile functions write it.
    document_->ini.SetSpaces(false);
}

IniFile::~IniFile() = default;

bool IniFile::Load(const fs::path& file) {
    document_->ini.Reset();
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (status.type() == fs::file_type::not_found)
        return true;
    if (status.type() != fs::file_type::regular)
        return false;
    std::string data;
    if (!ReadWhole(file, data))
        return false;
    // The parser stops at a zero byte: everything after it would read as missing and be dropped by the next
    // save. Such a file counts as unreadable, so it is left as it is.
    if (data.find('\0') != std::string::npos)
        return false;
    if (document_->ini.LoadData(data) < 0) {
        document_->ini.Reset();
        return false;
    }
    return true;
}

std::optional<std::string> IniFile::ReadString(const std::string& section, const std::string& key) const {
    const char* value = document_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value).substr(0, IniMaxValueLength);
}

std::int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int32_t fallback) const {
    const std::optional<std::string> text = ReadString(section, key);
    if (!text)
        return fallback;
    return ParseIniInteger(*text).value_or(fallback);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

bool IniFile::Write(const IniEntry& entry) {
    const std::string value = entry.value.substr(0, entry.value.find_first_of("\r\n"));
    return document_->ini.SetValue(entry.section.c_str(), entry.key.c_str(), value.c_str()) >= 0;
}

bool IniFile::SaveReplacing(const fs::path& file) const {
    std::string data;
    if (document_->ini.Save(data) < 0)
        return false;

    std::error_code error;
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), error);
    if (error)
        return false;

    fs::path temporary = file;
    temporary += ".tmp";
    if (!WriteDurably(temporary, data))
        return false;
    fs::rename(temporary, file, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace tarvex
