#include "settings/RigName.h"

#include <algorithm>

namespace tarvex {

namespace {

// Characters that Windows refuses in a file name; '/' is also Unix's separator.
constexpr std::string_view ReservedCharacters = "<>:\"/\\|?*";

bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// C0 controls and DEL as single bytes, C1 controls (U+0080 .. U+009F) as their two UTF-8 bytes.
bool HoldsControlCharacter(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x20U || byte == 0x7FU)
            return true;
        if (byte == 0xC2U && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9FU &&
            IsContinuationByte(name[i + 1]))
            return true;
    }
    return false;
}

} // namespace

std::optional<std::string> RigNameProblem(std::string_view name) {
    if (name.empty())
        return "The rig name is empty: --rig-name needs a name, such as --rig-name IC-7300";
    const auto characters = static_cast<std::size_t>(
        std::count_if(name.begin(), name.end(), [](char byte) { return !IsContinuationByte(byte); }));
    if (characters > RigNameMaxLength)
        return "The rig name is " + std::to_string(characters) + " characters long; it may have at most " +
               std::to_string(RigNameMaxLength);
    if (HoldsControlCharacter(name))
        return "The rig name holds a control character, which a file name cannot hold";
    if (const auto reserved = name.find_first_of(ReservedCharacters); reserved != std::string_view::npos)
        return "The rig name holds \"" + std::string(1, name[reserved]) +
               "\", which a file name cannot hold (nor any of < > : \" / \\ | ? *)";
    for (const char end : {name.front(), name.back()})
        if (end == ' ' || end == '.')
            return "The rig name may not begin or end with a space or a dot";
    return std::nullopt;
}

} // namespace tarvex
