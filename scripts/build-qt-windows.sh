#!/usr/bin/env bash
# build-qt-windows.sh [--archive DIR | --name] — builds a static Qt for Windows (x86_64 mingw-w64) from
# Debian's own qtbase source package, with only what Tarvex needs, and prints the install prefix on standard
# output (progress goes to standard error).
#
# The result is kept outside the checkout, keyed by the Qt version and the options, and reused when present:
#   ${TARVEX_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-~/.cache}/tarvex}/qt-<version>-<key>
# Before building, it looks for an archive of that directory, qt-<version>-<key>.tar.xz with its sha256sum
# line in qt-<version>-<key>.tar.xz.sha256 beside it, in the directories of TARVEX_QT_WINDOWS_ARCHIVES
# (colon-separated), and unpacks the first it finds. An archive with a wrong sum, or one that does not
# unpack, is an error: a cache that is meant to be used and cannot be is worth hearing about.
#   --archive DIR  writes that archive and its sum into DIR from the cache (the build must be there)
#   --name         prints qt-<version>-<key>, the name of the build and of its archive
# The Qt version must be the host's (qt6-base-dev-tools): moc, rcc and uic come from the host.
set -euo pipefail
# Directories given on the command line or in the environment are the caller's, relative to where it stands.
caller=$PWD
script=build-qt-windows.sh
cd "$(dirname "$0")/.."
root=$PWD
# shellcheck source=lib/build-cache.sh
source scripts/lib/build-cache.sh

qt_version=6.4.2
toolchain=$root/cmake/mingw-w64-compilers.cmake
options=(
    -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32- -qt-host-path /usr
    -static -release -opensource -confirm-license -nomake examples -nomake tests
    -no-opengl -no-dbus -no-icu
    -no-feature-sql -no-feature-printsupport -no-feature-testlib -no-feature-concurrent -no-feature-xml
    # Debian's source has no src/3rdparty/wintab, which the windows platform plugin needs for tablet events.
    -no-feature-tabletevent
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre
)

cache=${TARVEX_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvex}
key=$( (echo "$qt_version" && printf '%s\n' "${options[@]}" && cat "$toolchain") | sha256sum | cut -c1-12)
name=qt-$qt_version-$key
prefix=$cache/$name

handle_options "$@"
take_result "${TARVEX_QT_WINDOWS_ARCHIVES:-}" "$prefix"

scripts/ensure-packages.sh g++-mingw-w64-x86-64-posix ninja-build cmake perl xz-utils qt6-base-dev \
    qt6-base-dev-tools >&2
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
case $host_version in
"$qt_version"+*) ;;
*) fail "the host's Qt tools are $host_version, not $qt_version" ;;
esac

started=$(date +%s)
work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/source"

# The source package, through a private apt configuration: the system's sources and lists stay untouched.
# The mirror is the one the system already uses for bookworm; apt checks the files against the signed index.
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(TARGET_OF)' | awk '$2 == "bookworm" && $3 == "deb" && !found { print $1; found = 1 }')
[ -n "$mirror" ] || fail "no bookworm entry in the system's apt sources"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main" \
    >"$work/apt/sources.list"
apt_options=(-o Dir::Etc::sourcelist="$work/apt/sources.list" -o Dir::Etc::sourceparts=-
    -o Dir::State::lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache" -o APT::Sandbox::User=root)
echo "Fetching the qtbase source package" >&2
apt-get "${apt_options[@]}" update -qq >&2
(cd "$work/source" && apt-get "${apt_options[@]}" source --download-only -qq qt6-base >&2)
tarball=$(find "$work/source" -maxdepth 1 -name "qt6-base_$qt_version+*.orig.tar.xz" -print -quit)
[ -n "$tarball" ] || fail "the source package has no qtbase $qt_version tarball"
tar -xf "$tarball" -C "$work/source"
src=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d -print -quit)

# A compiler cache would only hide the cost of a cold build, which is what CI pays.
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
mkdir -p "$work/build"
cd "$work/build"
echo "Configuring Qt $qt_version for Windows" >&2
"$src/configure" "${options[@]}" -extprefix "$prefix" -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >configure.log 2>&1 ||
    {
        tail -n 40 configure.log >&2
        exit 1
    }
echo "Building Qt $qt_version for Windows (about 40 minutes on 2 cores)" >&2
cmake --build . --parallel "${TARVEX_QT_JOBS:-2}" >build.log 2>&1 || {
    tail -n 40 build.log >&2
    exit 1
}
cmake --install . >install.log 2>&1 || {
    tail -n 40 install.log >&2
    exit 1
}
touch "$prefix/.complete"
cd "$cache"
rm -rf "$work"
echo "Qt $qt_version for Windows built in $(($(date +%s) - started)) s" >&2
echo "$prefix"
