#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex {

// Where each network server listens unless told otherwise.
inline constexpr std::int32_t RigctldDefaultPort = 4532;
inline constexpr std::int32_t FlrigDefaultPort = 12345;

// The port a server listens on by default: a settings file naming flrig without a port means flrig's own.
constexpr std::int32_t DefaultPort(std::string_view server) {
    return server == "flrig" ? FlrigDefaultPort : RigctldDefaultPort;
}

// Which rig server the rig link uses ("rigctld", "flrig", "omnirig"), where the network servers listen, and
// the radio of a rigctld the program runs itself.
struct RigLinkSettings {
#ifdef _WIN32
    std::string Server = "omnirig";
#else
    std::string Server = "rigctld";
#endif
    std::string Host = "127.0.0.1";
    std::int32_t Port = RigctldDefaultPort;
    std::int32_t PollMs = 140;
    // Hamlib model number; non-zero: the program runs its own rigctld on 127.0.0.1:Port for this radio.
    std::int32_t Model = 0;
    std::string Device{};  // the radio's serial device for the own rigctld
    std::int32_t Baud = 0; // serial speed for the own rigctld; 0: the model's default
    // The rigctld program the own rigctld runs (a path); empty: the one on PATH.
    std::string Rigctld{};
    // OmniRig's rig that the panel follows, 1 or 2; the other servers have one rig.
    std::int32_t Rig = 1;

    friend bool operator==(const RigLinkSettings&, const RigLinkSettings&) = default;
};

} // namespace tarvex
