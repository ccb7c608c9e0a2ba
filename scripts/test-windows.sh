#!/usr/bin/env bash
# Cross-builds the toolkit-free layers and the OmniRig COM client with mingw-w64 and runs their tests under
# Wine, against the fake OmniRig server the tests build. Build directory: build-windows/ (or $1).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "${1:-build-windows}")

scripts/ensure-packages.sh g++-mingw-w64-x86-64-posix wine wine64 libwine-dev mingw-w64-tools googletest libsimpleini-dev

mkdir -p "$build"
toolchain=$root/cmake/mingw-w64.cmake
sysroot=$build/sysroot

# Wine of our own: headless, quiet, without the .NET and HTML installers.
export WINEPREFIX=$build/wineprefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix"
    wine wineboot --init >/dev/null 2>&1
fi
# Let the first start-up finish before anything starts a COM server.
wineserver --wait
# One Wine session for the whole run. Its background services start here, away from the test programs' output
# pipes: started by a test, they would hold its output open and CTest would wait for them.
wineserver --persistent
trap 'wineserver --kill' EXIT
wine wineboot >/dev/null 2>&1 </dev/null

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

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTARVEX_WINDOWS_SYSROOT="$sysroot" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEX_GUI=OFF -DTARVEX_WERROR=ON
cmake --build "$build" -j2
# The tests share one Wine registry and one fake server registration: run them one at a time.
ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 300
