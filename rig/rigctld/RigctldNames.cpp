#include "rig/rigctld/RigctldNames.h"

#include <array>

namespace tarvex {

namespace {

// Appending is fine; reordering would change the meaning of codes a caller may hold.
constexpr std::array<std::string_view, 38> ModeNames{
    "USB",    "LSB",    "CW",    "CWR",     "AM",      "FM",     "WFM",    "RTTY",  "RTTYR", "AMS",
    "PKTLSB", "PKTUSB", "PKTFM", "ECSSUSB", "ECSSLSB", "FAX",    "SAM",    "SAL",   "SAH",   "DSB",
    "FMN",    "PKTAM",  "P25",   "D-STAR",  "DPMR",    "NXDNVN", "NXDN-N", "DCR",   "AMN",   "PSK",
    "PSKR",   "DD",     "C4FM",  "PKTFMN",  "CWN",     "IQ",     "ISBUSB", "ISBLSB"};

constexpr std::int32_t IndexBits = 8;
constexpr std::int32_t IndexMask = (1 << IndexBits) - 1;
constexpr std::int32_t MaxPassbandHz = (1 << (31 - IndexBits)) - 1;

struct VfoNames {
    VfoNaming naming;
    std::string_view a, b;
};

// In the order of VfoNaming.
constexpr VfoNames Namings[] = {{VfoNaming::AB, "VFOA", "VFOB"},
                                {VfoNaming::MainSub, "Main", "Sub"},
                                {VfoNaming::MainAB, "MainA", "MainB"}};

} // namespace

std::string_view VfoName(RigVfo vfo, VfoNaming naming) {
    const VfoNames& names = Namings[static_cast<std::size_t>(naming)];
    return vfo == RigVfo::A ? names.a : names.b;
}

std::optional<RigVfo> ParseVfoName(std::string_view name) {
    for (const VfoNames& names : Namings) {
        if (name == names.a)
            return RigVfo::A;
        if (name == names.b)
            return RigVfo::B;
    }
    return std::nullopt;
}

std::optional<VfoNaming> NamingOf(std::string_view name) {
    for (const VfoNames& names : Namings)
        if (name == names.a || name == names.b)
            return names.naming;
    return std::nullopt;
}

std::int32_t EncodeMode(const RigMode& mode) {
    std::int32_t index = 0;
    for (std::size_t i = 0; i < ModeNames.size(); ++i)
        if (ModeNames[i] == mode.name)
            index = static_cast<std::int32_t>(i + 1);
    const std::int32_t passband =
        mode.passbandHz < 0 || mode.passbandHz > MaxPassbandHz ? 0 : mode.passbandHz;
    return (passband << IndexBits) | index;
}

std::optional<RigMode> DecodeMode(std::int32_t code) {
    const std::int32_t index = code & IndexMask;
    if (code < 0 || index == 0 || index > static_cast<std::int32_t>(ModeNames.size()))
        return std::nullopt;
    return RigMode{std::string(ModeNames[static_cast<std::size_t>(index - 1)]), code >> IndexBits};
}

} // namespace tarvex
