#include "settings/SettingsStore.h"

#include "settings/SettingsLocation.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <system_error>

namespace tarvex {

namespace {

constexpr const char* PowerCmdSection = "PowerCMD";
constexpr const char* SplitSection = "Split";
constexpr const char* ButtonsSection = "PowerButtons";
constexpr const char* PositionSection = "Position";
constexpr const char* RigLinkSection = "RigLink";

// The readout's keys come first in the file; the RigLink keys follow them.
constexpr std::ptrdiff_t ReadoutKeyCount = 15;
constexpr std::ptrdiff_t FirstButtonIndex = 5;

std::string ButtonKey(int button) {
    return "PButton" + std::to_string(button);
}

std::string BoolText(bool value) {
    return value ? "1" : "0";
}

// The power mode's names in the file; any other text is raw CAT.
constexpr const char* ServerPowerText = "server";
constexpr const char* RawCatPowerText = "cat";

std::string PowerModeText(PowerMode mode) {
    return mode == PowerMode::Server ? ServerPowerText : RawCatPowerText;
}

// Every key in the order it is written, with the records' values in file form.
std::vector<IniEntry> FileForm(const RigSettings& settings, const WindowPlacement& placement,
                               const RigLinkSettings& rigLink) {
    std::vector<IniEntry> entries{
        {PowerCmdSection, "SetHeader", settings.SetHeader},
        {PowerCmdSection, "GetHeader", settings.GetHeader},
        {PowerCmdSection, "Terminator", settings.Terminator},
        {PowerCmdSection, "StrLen", std::to_string(settings.StrLen)},
        {SplitSection, "Inverted", BoolText(settings.Inverted)},
    };
    for (int button = 1; button <= PowerButtonValues::Count; ++button)
        entries.push_back({ButtonsSection, ButtonKey(button), settings.PButton[button]});
    entries.insert(entries.end(), {
                                      {PositionSection, "Left", std::to_string(placement.Left)},
                                      {PositionSection, "Top", std::to_string(placement.Top)},
                                      {PositionSection, "OnTop", BoolText(placement.OnTop)},
                                      {RigLinkSection, "Server", rigLink.Server},
                                      {RigLinkSection, "Host", rigLink.Host},
                                      {RigLinkSection, "Port", std::to_string(rigLink.Port)},
                                      {RigLinkSection, "PollMs", std::to_string(rigLink.PollMs)},
                                      {RigLinkSection, "Model", std::to_string(rigLink.Model)},
                                      {RigLinkSection, "Device", rigLink.Device},
                                      {RigLinkSection, "Baud", std::to_string(rigLink.Baud)},
                                  });
    return entries;
}

// The path as the error box shows it, UTF-8: a narrow path on Windows would drop every letter outside the
// ANSI code page, or raise.
std::string Utf8(const std::filesystem::path& file) {
    const std::u8string text = file.u8string();
    return {text.begin(), text.end()};
}

std::string ReadText(const IniFile& ini, const char* section, const std::string& key,
                     const std::string& fallback) {
    return ini.ReadString(section, key).value_or(fallback);
}

std::string ReadServer(const IniFile& ini) {
    return ReadText(ini, RigLinkSection, "Server", RigLinkSettings{}.Server);
}

std::int32_t ReadPort(const IniFile& ini) {
    return ini.ReadInteger(RigLinkSection, "Port", DefaultPort(ReadServer(ini)));
}

// The ports that the other instances' settings files in the folder of `file` name.
std::set<std::int32_t> PortsBeside(const std::filesystem::path& file) {
    std::set<std::int32_t> ports;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        if (entry.path().filename() == file.filename() || !IsSettingsFileName(entry.path()))
            continue;
        IniFile other;
        if (other.Load(entry.path()))
            ports.insert(ReadPort(other));
    }
    return ports;
}

} // namespace

SettingsWriteError::SettingsWriteError(const std::filesystem::path& file)
    : std::runtime_error("Unable to write to " + Utf8(file)) {}

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

void SettingsStore::LoadSettings(RigSettings& settings, WindowPlacement& placement,
                                 RigLinkSettings& rigLink) {
    unreadAtLoad_.clear();
    IniFile ini;
    // An unreadable file gives the defaults like a missing one; saving will refuse to replace it.
    ini.Load(file_);

    const RigLinkSettings linkDefaults;
    rigLink.Server = ReadServer(ini);
    rigLink.Host = ReadText(ini, RigLinkSection, "Host", linkDefaults.Host);
    rigLink.Port = ReadPort(ini);
    rigLink.PollMs = ini.ReadInteger(RigLinkSection, "PollMs", linkDefaults.PollMs);
    rigLink.Model = ini.ReadInteger(RigLinkSection, "Model", linkDefaults.Model);
    rigLink.Device = ReadText(ini, RigLinkSection, "Device", linkDefaults.Device);
    rigLink.Baud = ini.ReadInteger(RigLinkSection, "Baud", linkDefaults.Baud);
    rigLink.Rigctld = ReadText(ini, RigLinkSection, "Rigctld", linkDefaults.Rigctld);
    // OmniRig has two rigs; anything but 2 is the first.
    rigLink.Rig = ini.ReadInteger(RigLinkSection, "Rig", linkDefaults.Rig) == 2 ? 2 : 1;

    const RigSettings defaults;
    settings.SetHeader = ReadText(ini, PowerCmdSection, "SetHeader", defaults.SetHeader);
    settings.GetHeader = ReadText(ini, PowerCmdSection, "GetHeader", defaults.GetHeader);
    settings.Terminator = ReadText(ini, PowerCmdSection, "Terminator", defaults.Terminator);
    settings.StrLen = ini.ReadInteger(PowerCmdSection, "StrLen", defaults.StrLen);
    settings.Mode = ReadText(ini, PowerCmdSection, "Mode", PowerModeText(defaults.Mode)) == ServerPowerText
                        ? PowerMode::Server
                        : PowerMode::RawCat;
    settings.Inverted = ini.ReadBool(SplitSection, "Inverted", defaults.Inverted);

    // Each button is compared with the next one as stored in the file, not with its corrected value.
    for (int button = 1; button < PowerButtonValues::Count; ++button) {
        settings.PButton[button] = ReadText(ini, ButtonsSection, ButtonKey(button), defaults.PButton[button]);
        settings.PButton[button + 1] =
            ReadText(ini, ButtonsSection, ButtonKey(button + 1), defaults.PButton[button + 1]);
        try {
            if (StrToInt(settings.PButton[button]) > StrToInt(settings.PButton[button + 1]))
                settings.PButton[button] = settings.PButton[button + 1];
        } catch (const ConversionError&) {
            const auto entries = FileForm(settings, placement, rigLink);
            const std::ptrdiff_t firstUnread = FirstButtonIndex + button + 1;
            unreadAtLoad_.assign(std::next(entries.begin(), firstUnread),
                                 std::next(entries.begin(), ReadoutKeyCount));
            throw;
        }
    }

    const WindowPlacement placementDefaults;
    placement.Left = ini.ReadInteger(PositionSection, "Left", placementDefaults.Left);
    placement.Top = ini.ReadInteger(PositionSection, "Top", placementDefaults.Top);
    placement.OnTop = ini.ReadBool(PositionSection, "OnTop", placementDefaults.OnTop);
}

std::optional<std::int32_t> SettingsStore::ClaimRigctldPort() const {
    IniFile ini;
    if (!ini.Load(file_) || ReadServer(ini) != "rigctld" || ini.ReadString(RigLinkSection, "Port"))
        return std::nullopt;
    const std::set<std::int32_t> taken = PortsBeside(file_);
    std::int32_t port = FirstNamedRigctldPort;
    while (taken.contains(port))
        ++port;
    if (!ini.Write({RigLinkSection, "Port", std::to_string(port)}) || !ini.SaveReplacing(file_))
        throw SettingsWriteError(file_);
    return port;
}

void SettingsStore::SaveSettings(const RigSettings& settings, const WindowPlacement& placement,
                                 const RigLinkSettings& rigLink) const {
    IniFile ini;
    // Its comments and other keys are kept, so a file that cannot be read must not be replaced.
    if (!ini.Load(file_))
        throw SettingsWriteError(file_);
    for (const IniEntry& entry : FileForm(settings, placement, rigLink)) {
        const bool unchangedSinceFailedLoad =
            std::find(unreadAtLoad_.begin(), unreadAtLoad_.end(), entry) != unreadAtLoad_.end();
        if (unchangedSinceFailedLoad && ini.ReadString(entry.section, entry.key))
            continue;
        if (!ini.Write(entry))
            throw SettingsWriteError(file_);
    }
    // Keys that few need (the server's power control, OmniRig's second rig, a rigctld of the operator's
    // own): a file gains one once it is set, and keeps it from then on.
    const RigSettings defaults;
    const RigLinkSettings linkDefaults;
    const std::pair<IniEntry, bool> rareKeys[] = {
        {{PowerCmdSection, "Mode", PowerModeText(settings.Mode)}, settings.Mode != defaults.Mode},
        {{RigLinkSection, "Rig", std::to_string(rigLink.Rig)}, rigLink.Rig != linkDefaults.Rig},
        {{RigLinkSection, "Rigctld", rigLink.Rigctld}, rigLink.Rigctld != linkDefaults.Rigctld},
    };
    for (const auto& [entry, set] : rareKeys)
        if ((set || ini.ReadString(entry.section, entry.key)) && !ini.Write(entry))
            throw SettingsWriteError(file_);
    if (!ini.SaveReplacing(file_))
        throw SettingsWriteError(file_);
}

} // namespace tarvex
