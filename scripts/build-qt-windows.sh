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
name=qt-$qt_version-$key
prefix=$cache/$name
fail() {
    echo "build-qt-windows.sh: $*" >&2
    exit 1
}

case ${1:-} in
--name)
    echo "$name"
    exit 0
    ;;
--archive)
    [ -n "${2:-}" ] || fail "--archive needs a directory"
    [ -f "$prefix/.complete" ] || fail "no complete build in $prefix to archive"
    out=$(cd "$caller" && mkdir -p "$2" && realpath "$2")/$name.tar.xz
    # Written under temporary names and renamed, so that a reader never takes half an archive.
    tar -C "$cache" -cJf "$out.part" "$name"
    (cd "$(dirname "$out")" && sha256sum "$name.tar.xz.part" | sed 's/\.part$//' >"$name.tar.xz.sha256.part")
    mv "$out.part" "$out"
    mv "$out.sha256.part" "$out.sha256"
    echo "$out"
    exit 0
    ;;
"") ;;
*) fail "unknown option $1" ;;
esac

# Unpacks ARCHIVE (checked against ARCHIVE.sha256) into the cache, or fails naming the file at fault.
unpack_archive() {
    local archive=$1 expected actual staging
    [ -f "$archive.sha256" ] || fail "$archive has no $archive.sha256 beside it"
    expected=$(awk 'NR == 1 { print $1 }' "$archive.sha256")
    [[ $expected =~ ^[0-9a-f]{64}$ ]] || fail "$archive.sha256 holds no sha256 sum"
    actual=$(sha256sum <"$archive" | cut -d' ' -f1)
    [ "$actual" = "$expected" ] || fail "$archive does not match its sum in $archive.sha256"
    echo "Unpacking $archive" >&2
    staging=$cache/unpack-$key
    rm -rf "$staging" "$prefix"
    mkdir -p "$staging"
    if ! tar -xJf "$archive" -C "$staging" || [ ! -d "$staging/$name" ]; then
        rm -rf "$staging"
        fail "$archive does not unpack into $name/"
    fi
    mv "$staging/$name" "$prefix"
    rm -rf "$staging"
    touch "$prefix/.complete"
}

# One build per key at a time; a second run waits for the first and then takes its result.
mkdir -p "$cache"
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
IFS=: read -ra archive_dirs <<<"${TARVEX_QT_WINDOWS_ARCHIVES:-}"
for dir in "${archive_dirs[@]}"; do
    [ -n "$dir" ] || continue
    archive=$(cd "$caller" && realpath -m "$dir/$name.tar.xz")
    if [ -f "$archive" ]; then
        started=$(date +%s)
        unpack_archive "$archive"
        echo "Qt $qt_version for Windows unpacked in $(($(date +%s) - started)) s" >&2
        echo "$prefix"
        exit 0
    fi
done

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
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(TARGET_OF)' | awk '$2 == "bookworm" && $3 == "deb" && !found { print $1; found = 1 }')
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
tarball=$(find "$work/source" -maxdepth 1 -name "qt6-base_$qt_version+*.orig.tar.xz" -print -quit)
if [ -z "$tarball" ]; then
    echo "build-qt-windows.sh: the source package has no qtbase $qt_version tarball" >&2
    exit 1
fi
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
