#!/usr/bin/env bash
# test-packages.sh BUILD_DIR — checks dist/'s zip and installer in the Wine session of scripts/test-windows.sh
# (WINEPREFIX and DISPLAY set, the fake OmniRig registered): the zip holds the program and its readme; a
# silent install puts them, an uninstaller and a Start-menu entry in place; the installed program starts and
# keeps its settings beside itself; a silent uninstall leaves nothing but that settings file. Then both
# packages in folders named in several scripts, with the settings changed through the program's dialog.
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=$(realpath -m "$1")
version=$(sed -n 's/^project(Tarvex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=dist/Tarvex-$version-windows-x64.zip
setup=dist/Tarvex-$version-setup.exe

fail() {
    echo "test-packages.sh: $*" >&2
    exit 1
}
# Waits up to 30 s for a condition.
eventually() {
    for _ in $(seq 150); do "$@" && return 0; sleep 0.2; done
    return 1
}
windows_folder() { wine cmd /c echo "%$1%" 2>/dev/null </dev/null | tr -d '\r'; }
unix_path() { wine winepath -u "$1" 2>/dev/null </dev/null | tr -d '\r'; }
windows_path() { wine winepath -w "$(realpath "$1")" 2>/dev/null </dev/null | tr -d '\r'; }

[ "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" = "README.txt tarvex.exe " ] || fail "$zip holds $(unzip -Z1 "$zip")"
zipped=$(mktemp)
trap 'rm -f "$zipped"' EXIT
unzip -p "$zip" tarvex.exe >"$zipped"
# The build's program without its debug information.
sections=$(x86_64-w64-mingw32-objdump -h "$zipped")
grep -q '\.debug' <<<"$sections" && fail "the zip's tarvex.exe is not stripped"
[ "$(x86_64-w64-mingw32-objdump -x "$zipped" | grep -c 'DLL Name')" = \
    "$(x86_64-w64-mingw32-objdump -x "$build/tarvex.exe" | grep -c 'DLL Name')" ] ||
    fail "the zip's tarvex.exe is not the build's"

installed=$(unix_path "$(windows_folder LOCALAPPDATA)\\Programs\\Tarvex")
shortcut=$(unix_path "$(windows_folder APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Tarvex.lnk")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvex'
rm -rf "$installed"

echo "Installing silently"
wine "$setup" /S </dev/null
for file in tarvex.exe README.txt Uninstall.exe; do [ -f "$installed/$file" ] || fail "no $installed/$file"; done
[ -f "$shortcut" ] || fail "no Start-menu entry"
wine reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 </dev/null || fail "no uninstall entry"

echo "Starting the installed program"
wine "$installed/tarvex.exe" </dev/null &
program=$!
# Closed like a window manager closes it, it writes its settings beside itself.
for _ in $(seq 10); do
    sleep 2
    wine taskkill /im tarvex.exe >/dev/null 2>&1 </dev/null || true
    eventually bash -c "! kill -0 $program 2>/dev/null" && break
done
if kill -0 "$program" 2>/dev/null; then
    wine taskkill /f /im tarvex.exe >/dev/null 2>&1 </dev/null || true
    fail "the installed program did not close"
fi
wait "$program" || fail "the installed program ended with $?"
[ -f "$installed/RuzUzivezi.ini" ] || fail "the installed program wrote no settings file"

echo "Uninstalling silently"
# The uninstaller runs from a copy of itself and returns at once.
wine "$installed/Uninstall.exe" /S </dev/null
eventually test ! -e "$installed/Uninstall.exe" || fail "the uninstaller left itself"
eventually test ! -e "$installed/tarvex.exe" || fail "the uninstaller left tarvex.exe"
[ "$(ls -A "$installed")" = "RuzUzivezi.ini" ] || fail "left behind: $(ls -A "$installed")"
[ ! -e "$shortcut" ] || fail "the Start-menu entry stayed"
! wine reg query "$uninstall_key" >/dev/null 2>&1 </dev/null || fail "the uninstall entry stayed"
rm -rf "$installed"

# Both again into folders named in several scripts, as a user's name names them, driven through the settings
# dialog (tests/windows/package/PackagesTest.cpp).
echo "Installing and unpacking into folders named in several scripts"
unzipped=$(mktemp -d)
trap 'rm -f "$zipped"; rm -rf "$unzipped"' EXIT
unzip -q "$zip" -d "$unzipped"
TARVEX_SETUP=$(windows_path "$setup") TARVEX_UNZIPPED=$(windows_path "$unzipped") \
    wine "$build/windows-tests/tarvex_windows_package_tests.exe" </dev/null
echo "Packages passed"
