#!/usr/bin/env bash
# test-windows.sh [--gui] [--build-only] [BUILD-DIR] — cross-builds Tarvex for Windows with mingw-w64 and
# tests it under Wine on a display of its own: the toolkit-free layers and the OmniRig COM client against an
# in-process and an out-of-process fake server. With --gui also the shipped tarvex.exe on a static Qt, driven
# through its window against that server and against Hamlib 4.7.2's rigctld on this machine with the
# simulated radio, and the zip and the installer; Qt for Windows then comes from scripts/build-qt-windows.sh:
# unpacked from an archive in TARVEX_QT_WINDOWS_ARCHIVES (seconds), else built once (36 to 100 minutes on 2
# cores), and taken from its cache afterwards.
# With --build-only it stops once everything is built, before Wine starts.
# Build directory: build-windows/ (build-windows-gui/ with --gui), or BUILD-DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
gui=false
build_only=false
while [[ ${1:-} == --* ]]; do
    case $1 in
    --gui) gui=true ;;
    --build-only) build_only=true ;;
    *)
        echo "usage: test-windows.sh [--gui] [--build-only] [BUILD-DIR]" >&2
        exit 1
        ;;
    esac
    shift
done
build=$(realpath -m "${1:-build-windows$($gui && echo -gui)}")

scripts/ensure-packages.sh g++-mingw-w64-x86-64-posix wine wine64 libwine-dev mingw-w64-tools googletest \
    libsimpleini-dev xvfb nsis zip unzip

qt=
$gui && qt=$(scripts/build-qt-windows.sh)

mkdir -p "$build"
toolchain=$root/cmake/mingw-w64.cmake
sysroot=$build/sysroot

# GoogleTest for the target, built once from the Debian sources.
if [ ! -f "$sysroot/lib/cmake/GTest/GTestConfig.cmake" ]; then
    echo "Building GoogleTest for Windows"
    cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sysroot" >/dev/null
    cmake --build "$build/googletest" -j2 >/dev/null
    cmake --install "$build/googletest" >/dev/null
fi
# The settings store's header-only INI library, and nothing else of the host's headers.
mkdir -p "$sysroot/include"
ln -sf /usr/include/SimpleIni.h "$sysroot/include/SimpleIni.h"

if $gui; then
    # Release, as shipped. moc, rcc and uic come from the host's Qt of the same version.
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTARVEX_WINDOWS_SYSROOT="$sysroot;$qt" \
        -DQT_HOST_PATH=/usr -DCMAKE_BUILD_TYPE=Release -DTARVEX_GUI=ON -DTARVEX_WERROR=ON
else
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTARVEX_WINDOWS_SYSROOT="$sysroot" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEX_GUI=OFF -DTARVEX_WERROR=ON
fi
cmake --build "$build" -j2

if $gui; then
    # One program file that needs nothing but Windows itself.
    imports=$(x86_64-w64-mingw32-objdump -p "$build/tarvex.exe" | sed -n 's/^\s*DLL Name: //p' | sort -u)
    foreign=$(grep -viE '^(advapi32|comdlg32|crypt32|d3d11|d3d9|dwmapi|dwrite|dxgi|gdi32|imm32|kernel32|msvcrt|netapi32|ole32|oleaut32|secur32|setupapi|shell32|shlwapi|user32|userenv|uxtheme|version|winhttp|winmm|winspool|ws2_32|wtsapi32|iphlpapi|dnsapi|mpr|authz|bcrypt|ncrypt|rpcrt4|comctl32|d2d1|dcomp|shcore|uiautomationcore|ntdll|api-ms-win-[a-z0-9-]+)\.(dll|drv)$' <<<"$imports" || true)
    if [ -n "$foreign" ]; then
        echo "tarvex.exe imports DLLs that Windows does not have: $foreign" >&2
        exit 1
    fi
fi

$build_only && exit 0

# A display of our own for the program's windows, and Wine of our own on it: quiet, without the .NET and
# HTML installers and without crash dialogs.
source scripts/lib/virtual-display.sh
start_virtual_display 1280x1024
trap 'kill "$VIRTUAL_DISPLAY_PID"' EXIT
export WINEPREFIX=$build/wineprefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix"
    wine wineboot --init >/dev/null 2>&1 </dev/null
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
fi
# Let the first start-up finish before anything starts a COM server.
wineserver --wait
# One Wine session for the whole run. Its background services start here, away from the test programs' output
# pipes: started by a test, they would hold its output open and CTest would wait for them.
wineserver --persistent
trap 'wineserver --kill; kill "$VIRTUAL_DISPLAY_PID"' EXIT
wine wineboot >/dev/null 2>&1 </dev/null

if $gui; then
    # tarvex.exe with Server=rigctld against a real rigctld on this machine, Hamlib 4.7.2's as Windows operators
    # run it, driving the simulated radio: Linux programs, built in the default build folder (build/). Wine
    # hands the environment on to the tests, and with it the port.
    hamlib=$(scripts/build-hamlib.sh 4.7.2)
    if [ ! -f build/CMakeCache.txt ]; then
        scripts/ensure-packages.sh $(cat scripts/packages.txt)
        cmake --preset default >/dev/null
    fi
    cmake --build build --target tarvex-simradio catsim -j2
    source scripts/lib/free-port.sh
    radio=$(mktemp -d /tmp/tarvex-wine-radio.XXXXXX)
    TARVEX_RIGCTLD_PORT=$(free_port)
    export TARVEX_RIGCTLD_PORT
    PATH="$hamlib:$PATH" build/tools/tarvex-simradio --port "$TARVEX_RIGCTLD_PORT" --dir "$radio" \
        >"$radio/launcher.out" 2>&1 &
    radio_pid=$!
    stop_radio() {
        kill "$radio_pid" 2>/dev/null || true
        wait "$radio_pid" 2>/dev/null || true
        rm -rf "$radio"
    }
    trap 'stop_radio; wineserver --kill; kill "$VIRTUAL_DISPLAY_PID"' EXIT
    for _ in $(seq 200); do
        grep -q '^ready' "$radio/launcher.out" && break
        sleep 0.1
    done
    if ! grep -q '^ready' "$radio/launcher.out"; then
        cat "$radio/launcher.out" >&2
        echo "The simulated radio behind rigctld $("$hamlib/rigctld" --version) did not start" >&2
        exit 1
    fi
fi

# The tests share one Wine registry and one fake server registration: run them one at a time.
ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 300

if $gui; then
    scripts/package-windows.sh "$build"
    tests/windows/package/test-packages.sh "$build"
fi

# What ran, in one line that a CI log can be searched for.
count() { ctest --test-dir "$build" -N "$@" | sed -n 's/^Total Tests: //p'; }
total=$(count)
com=$(count -L '^windows$')
gui_tests=$(count -L '^windows-gui$')
summary="Windows suite passed under Wine: $total tests ($((total - com - gui_tests)) unit, $com COM, $gui_tests GUI)"
$gui && summary+=", $(count -R '^RigctldWindowsTest\.') GUI tests against rigctld 4.7.2, tarvex.exe's imports checked, \
zip and installer round trip passed"
echo "$summary"
