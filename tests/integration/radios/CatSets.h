#pragma once

// Whether a CAT command that catsim traced sets something at the radio rather than reads.

#include <string>

namespace tarvex::test {

// Text CAT (Yaesu and Kenwood): a read is the command's name alone ("FA;"), or with the one selector digit
// of a Yaesu read that names the VFO or receiver it asks about ("MD0;"), or a Yaesu menu number ("EX048;").
bool TextCatSets(const std::string& command);

// A CI-V frame (preamble, radio, controller, command, data, end) as catsim traces it
// ("\xFE\xFE\x94\xE0\x03\xFD"): a read carries no data beyond its command's sub-command bytes.
bool CivSets(const std::string& command);

} // namespace tarvex::test
