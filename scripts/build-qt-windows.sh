#!/usr/bin/env bash
# build-qt-windows.sh — builds a static Qt for Windows (x86_64 mingw-w64) from Debian's own qtbase source
# package, with only what Tarvex needs, and prints the install prefix on standard output (progress goes to
# standard error).
#
# The result is kept outside the checkout, keyed by the Qt version and the options, and reused when present:
#   ${TARVEX_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-~/.cache}/tarvex}/qt-<version>-<key>
# The Qt version must be the host's (qt6-base-dev-tools): moc, rcc and uic come from the host.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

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
prefix=$cache/qt-$qt_version-$key
# One build per key at a time; a second run waits for the first and then takes its result.
mkdir -p "$cache"
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

scripts/ensure-packages.sh g++-mingw-w64-x86-64-posix ninja-build cmake perl xz-utils qt6-base-dev \
    qt6-base-dev-tools >&2
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
case $host_version in
"$qt_version"+*) ;;
*)
    echo "build-qt-windows.sh: the host's Qt tools are $host_version, not $qt_version" >&2
    exit 1
    ;;
esac

started=$(date +%s)
work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/source"

# The source package, through a private apt configuration: the system's sources and lists stay untouched.
# The mirror is the one the system already uses for bookworm; apt checks the files against the signed index.
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(TARGET_OF)' | awk '$2 == "bookworm" && $3 == "deb" { print $1; exit }')
if [ -z "$mirror" ]; then
    echo "build-qt-windows.sh: no bookworm entry in the system's apt sources" >&2
    exit 1
fi
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main" \
    >"$work/apt/sources.list"
apt_options=(-o Dir::Etc::sourcelist="$work/apt/sources.list" -o Dir::Etc::sourceparts=-
    -o Dir::State::lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache" -o APT::Sandbox::User=root)
echo "Fetching the qtbase source package" >&2
apt-get "${apt_options[@]}" update -qq >&2
(cd "$work/source" && apt-get "${apt_options[@]}" source --download-only -qq qt6-base >&2)
tarball=$(find "$work/source" -maxdepth 1 -name "qt6-base_$qt_version+*.orig.tar.xz" | head -n1)
if [ -z "$tarball" ]; then
    echo "build-qt-windows.sh: the source package has no qtbase $qt_version tarball" >&2
    exit 1
fi
tar -xf "$tarball" -C "$work/source"
src=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d | head -n1)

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
