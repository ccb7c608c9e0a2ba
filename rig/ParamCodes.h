#pragma once

#include <cstdint>
#include <string_view>

namespace tarvex {

// Parameter codes by which the rig server reports and accepts VFO and split states.
inline constexpr std::int32_t PM_VFOAA = 0x80;  // receive A, transmit A
inline constexpr std::int32_t PM_VFOAB = 0x100; // receive A, transmit B
inline constexpr std::int32_t PM_VFOBA = 0x200; // receive B, transmit A
inline constexpr std::int32_t PM_VFOBB = 0x400; // receive B, transmit B
inline constexpr std::int32_t PM_VFOA = 0x800;  // select VFO A (written only)
inline constexpr std::int32_t PM_VFOB = 0x1000; // select VFO B (written only)
inline constexpr std::int32_t PM_SPLITON = 0x8000;
inline constexpr std::int32_t PM_SPLITOFF = 0x10000;

// Identities of the OmniRig automation server.
inline constexpr std::string_view CLASS_OmniRigX = "{0839E8C6-ED30-4950-8087-966F970F0CAE}";
inline constexpr std::string_view IID_IOmniRigX = "{501A2858-3331-467A-837A-989FDEDACC7D}";
inline constexpr std::string_view IID_IRigX = "{D30A7E51-5862-45B7-BFFA-6415917DA0CF}";
inline constexpr std::string_view DIID_IOmniRigXEvents = "{2219175F-E561-47E7-AD17-73C4D8891AA1}";

// Dispatch ids of the engine's events; arguments in declaration order.
inline constexpr std::int32_t DISPID_VisibleChange = 1; // ()
inline constexpr std::int32_t DISPID_RigTypeChange = 2; // (RigNumber)
inline constexpr std::int32_t DISPID_StatusChange = 3;  // (RigNumber)
inline constexpr std::int32_t DISPID_ParamsChange = 4;  // (RigNumber, Params)
inline constexpr std::int32_t DISPID_CustomReply = 5;   // (RigNumber, Command, Reply)
// The link servers' own event, which OmniRig never raises: the answer to IRigX::ReadPower. Watts is the
// reading, or empty when the read failed; Unread, a byte array of text, says why the server does not read
// the power at all (empty when it does).
inline constexpr std::int32_t DISPID_PowerReply = 6; // (RigNumber, Watts, Unread)

} // namespace tarvex
