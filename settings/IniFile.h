#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

// One key of an INI file with its value as written.
struct IniEntry {
    std::string section;
    std::string key;
    std::string value;

    friend bool operator==(const IniEntry&, const IniEntry&) = default;
};

// Texts are read back up to this many characters, as through a 2048-byte profile buffer.
inline constexpr std::size_t IniMaxValueLength = 2047;

// The integer form of a value: "0x"/"0X" followed by at least one character is hexadecimal, anything else
// goes by TryStrToInt. Nothing when the text is not a valid signed 32-bit integer.
std::optional<std::int32_t> ParseIniInteger(std::string_view value);

// An INI document in the Windows profile dialect: "[Section]" and "Key=Value" lines, names matching
// case-insensitively, the bytes of the file taken as they are. Comments, unknown keys and the order of
// everything are kept from the loaded file.
class IniFile {
public:
    IniFile();
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Replaces the document by the file's; a missing file gives an empty document. False when the file
    // exists but cannot be read (the document is then empty).
    bool Load(const std::filesystem::path& file);

    // The value, cut at IniMaxValueLength; nothing when the key is missing.
    std::optional<std::string> ReadString(const std::string& section, const std::string& key) const;
    std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t fallback) const;
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

    // Sets a key, adding it (and its section) at the end when new. A value cannot span lines, so the text
    // ends at its first line break. False when the document refuses the entry.
    bool Write(const IniEntry& entry);

    // Writes the document to "<file>.tmp" beside `file`, flushes it to disk and renames it over `file`,
    // creating the directory first when needed. False when any step fails; `file` is then as it was.
    bool SaveReplacing(const std::filesystem::path& file) const;

private:
    struct Document;
    std::unique_ptr<Document> document_;
};

} // namespace tarvex
