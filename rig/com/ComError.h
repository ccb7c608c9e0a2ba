#pragma once

#include <string>
#include <string_view>
#include <windows.h>

namespace tarvex::com {

// "0x80040154 Class not registered": the result code in hex and the system's text for it, when it has one.
std::string DescribeResult(HRESULT result);

// Raises RigError "<what> failed: <DescribeResult>" when the result is a failure.
void CheckResult(HRESULT result, std::string_view what);

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view text);

// A class or interface id from its registry text "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
GUID ParseGuid(std::string_view text);

} // namespace tarvex::com
