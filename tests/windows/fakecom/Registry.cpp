/*
 * Finds the path of the module that holds this code and writes text values under the classes root.
 */
#include "tests/windows/fakecom/Registry.h"

namespace tarvex::test::fake {

std::wstring ThisModuleFile() {
    HMODULE module = nullptr;
    // Looks the module up by an address inside it, which gives the DLL and not its host program.
    // The count is unchanged, so no FreeLibrary is due.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModuleFile), &module);
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

LSTATUS SetClassesText(const std::wstring& keyName, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    LSTATUS status =
        RegCreateKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    // The size is in bytes and includes the terminator: three characters give 8.
    status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status;
}

} // namespace tarvex::test::fake
