#!/usr/bin/env bash
# package-windows.sh [BUILD_DIR] — packs the cross-built tarvex.exe (from scripts/test-windows.sh --gui, in
# build-windows-gui/ unless named) for operators:
#   dist/Tarvex-<version>-windows-x64.zip   tarvex.exe and a short readme
#   dist/Tarvex-<version>-setup.exe         an installer with a Start-menu entry and an uninstaller
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "${1:-build-windows-gui}")

scripts/ensure-packages.sh binutils-mingw-w64-x86-64 nsis zip

version=$(sed -n 's/^project(Tarvex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
exe=$build/tarvex.exe
if [ ! -f "$exe" ]; then
    echo "package-windows.sh: no $exe; build it with scripts/test-windows.sh --gui" >&2
    exit 1
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
x86_64-w64-mingw32-strip -o "$stage/tarvex.exe" "$exe"
# Windows line endings, for Notepad.
sed 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
cp resources/tarvex.ico "$stage/"

mkdir -p dist
zip=$root/dist/Tarvex-$version-windows-x64.zip
setup=$root/dist/Tarvex-$version-setup.exe
rm -f "$zip" "$setup"
(cd "$stage" && zip -q -X "$zip" tarvex.exe README.txt)
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" packaging/windows/tarvex.nsi
echo "Packed $zip and $setup"
