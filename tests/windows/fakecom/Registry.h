#pragma once

// What both fake OmniRig servers need to register themselves.

#include <string>
#include <windows.h>

namespace tarvex::test::fake {

// The file of the module (DLL or EXE) that holds this code.
std::wstring ThisModuleFile();

// Sets a text value of a key under HKEY_CLASSES_ROOT, creating the key; `name` nullptr: its default value.
LSTATUS SetClassesText(const std::wstring& keyName, const wchar_t* name, const std::wstring& value);

} // namespace tarvex::test::fake
