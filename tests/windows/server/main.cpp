// The fake OmniRig: an out-of-process automation server with its type library, for the Windows tests.
//   FakeOmniRig.exe /RegServer     registers the server and its type library (HKCR, as OmniRig does)
//   FakeOmniRig.exe /UnregServer   removes both again
//   FakeOmniRig.exe [-Embedding]   serves until "quit" arrives on the control pipe; COM adds -Embedding
// Test code only; never shipped.

#include "FakeOmniRig_h.h"
#include "tests/windows/fakecom/ClassFactory.h"
#include "tests/windows/fakecom/Registry.h"
#include "tests/windows/server/ControlPipe.h"
#include "tests/windows/server/FakeServer.h"

#include <cstdio>
#include <oleauto.h>
#include <shellapi.h>
#include <string>

namespace {

using namespace tarvex::test::fake;

constexpr const wchar_t* ClassKey = L"CLSID\\{0839E8C6-ED30-4950-8087-966F970F0CAE}";
constexpr const wchar_t* ProgId = L"OmniRig.OmniRigX";

HRESULT Register() {
    const std::wstring path = ThisModuleFile();
    // Registers the library and its interfaces with the automation marshaller: calls and events cross the
    // process boundary through it.
    ITypeLib* typeLib = nullptr;
    HRESULT result = LoadTypeLibEx(path.c_str(), REGKIND_REGISTER, &typeLib);
    if (FAILED(result))
        return result;
    typeLib->Release();
    const std::wstring classKey = ClassKey;
    // This server alone answers for the class: an in-process one would be preferred.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (classKey + L"\\InprocServer32").c_str());
    for (const auto& [key, value] :
         {std::pair<std::wstring, std::wstring>{classKey, L"OmniRig (Tarvex test fake)"},
          {classKey + L"\\LocalServer32", L"\"" + path + L"\""},
          {classKey + L"\\ProgID", ProgId},
          {classKey + L"\\TypeLib", L"{0281FFA0-0FD8-48DC-9388-9967C5749F02}"},
          {std::wstring(ProgId) + L"\\CLSID", L"{0839E8C6-ED30-4950-8087-966F970F0CAE}"}}) {
        const LSTATUS status = SetClassesText(key, nullptr, value);
        if (status != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(status);
    }
    return S_OK;
}

HRESULT Unregister() {
    UnRegisterTypeLib(LIBID_FakeOmniRigLib, 1, 0, LOCALE_NEUTRAL, SYS_WIN64);
    const LSTATUS classStatus = RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey);
    const LSTATUS progIdStatus = RegDeleteTreeW(HKEY_CLASSES_ROOT, ProgId);
    for (const LSTATUS status : {classStatus, progIdStatus})
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            return HRESULT_FROM_WIN32(status);
    return S_OK;
}

int Serve() {
    ITypeLib* typeLib = nullptr;
    if (FAILED(LoadTypeLibEx(ThisModuleFile().c_str(), REGKIND_NONE, &typeLib))) {
        std::fprintf(stderr, "FakeOmniRig: no type library in the program file\n");
        return 1;
    }
    FakeServer server(*typeLib);
    typeLib->Release();
    if (!ControlPipe::Start(server.Window())) {
        std::fprintf(stderr, "FakeOmniRig: another fake server is running\n");
        return 1;
    }
    IUnknown* engine = CreateEngine(server);
    // Every client gets the one engine, as with OmniRig.
    ClassFactory factory([engine](REFIID iid, void** object) { return engine->QueryInterface(iid, object); });
    DWORD classCookie = 0;
    DWORD runningCookie = 0;
    HRESULT result = CoRegisterClassObject(CLSID_OmniRigX, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                           &classCookie);
    if (SUCCEEDED(result))
        result = RegisterActiveObject(engine, CLSID_OmniRigX, ACTIVEOBJECT_STRONG, &runningCookie);
    if (SUCCEEDED(result))
        server.Run();
    else
        std::fprintf(stderr, "FakeOmniRig: cannot offer the server: 0x%08lx\n",
                     static_cast<unsigned long>(result));
    if (runningCookie != 0)
        RevokeActiveObject(runningCookie, nullptr);
    if (classCookie != 0)
        CoRevokeClassObject(classCookie);
    CoDisconnectObject(engine, 0);
    engine->Release();
    return SUCCEEDED(result) ? 0 : 1;
}

} // namespace

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring option = argc > 1 ? argv[1] : L"";
    LocalFree(argv);

    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    int exitCode = 0;
    if (_wcsicmp(option.c_str(), L"/RegServer") == 0 || _wcsicmp(option.c_str(), L"-RegServer") == 0)
        exitCode = SUCCEEDED(Register()) ? 0 : 1;
    else if (_wcsicmp(option.c_str(), L"/UnregServer") == 0 || _wcsicmp(option.c_str(), L"-UnregServer") == 0)
        exitCode = SUCCEEDED(Unregister()) ? 0 : 1;
    else
        exitCode = Serve();
    CoUninitialize();
    return exitCode;
}
