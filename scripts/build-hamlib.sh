#!/usr/bin/env bash
# build-hamlib.sh VERSION [--archive DIR | --name] — builds Hamlib VERSION's rigctld and rigctl from its
# source archive and prints the folder that holds them (progress goes to standard error). They are linked
# statically, so the folder can move.
#
# The result is kept outside the checkout, keyed by the version and the options, and reused when present:
#   ${TARVEX_HAMLIB_CACHE:-${XDG_CACHE_HOME:-~/.cache}/tarvex}/hamlib-<version>-<key>/bin
# Archives are looked for in the directories of TARVEX_HAMLIB_ARCHIVES (colon-separated), each with its
# sha256sum line in <archive>.sha256 beside it: first a built result, hamlib-<version>-<key>.tar.xz, else
# the sources, hamlib-<version>.tar.xz (a tree holding hamlib-<version>/, not bootstrapped yet). An archive
# with a wrong sum, or one that does not unpack, is an error that names it.
#   --archive DIR  writes the built result's archive and its sum into DIR from the cache
#   --name         prints hamlib-<version>-<key>, the name of the build and of its archive
set -euo pipefail
caller=$PWD
script=build-hamlib.sh
cd "$(dirname "$0")/.."
root=$PWD
# shellcheck source=lib/build-cache.sh
source scripts/lib/build-cache.sh

version=${1:-}
[[ $version =~ ^[0-9]+\.[0-9]+(\.[0-9]+)*$ ]] || fail "usage: $script VERSION [--archive DIR | --name]"
shift
# Only what rigctld needs: no bindings, no optional libraries, no documentation.
options=(
    --enable-static --disable-shared --without-cxx-binding --without-perl-binding --without-python-binding
    --without-tcl-binding --without-lua-binding --without-libusb --without-readline --without-xml-support
    --without-indi --without-libgd
)
cache=${TARVEX_HAMLIB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvex}
key=$( (echo "$version" && printf '%s\n' "${options[@]}") | sha256sum | cut -c1-12)
name=hamlib-$version-$key
prefix=$cache/$name

handle_options "$@"
take_result "${TARVEX_HAMLIB_ARCHIVES:-}" "$prefix/bin"

# Not built yet: from the sources.
sources=$(find_archive "hamlib-$version.tar.xz" "${TARVEX_HAMLIB_ARCHIVES:-}")
[ -n "$sources" ] || fail "no hamlib-$version.tar.xz in TARVEX_HAMLIB_ARCHIVES (${TARVEX_HAMLIB_ARCHIVES:-unset})"
check_sum "$sources"

scripts/ensure-packages.sh build-essential autoconf automake libtool xz-utils >&2
started=$(date +%s)
work=$cache/work-$name
rm -rf "$work" "$prefix"
mkdir -p "$work"
tar -xJf "$sources" -C "$work" || fail "$sources does not unpack"
src=$work/hamlib-$version
[ -x "$src/bootstrap" ] || fail "$sources holds no hamlib-$version/bootstrap"
# Logs of each step; the last lines of a failed one are shown.
step() {
    local log=$work/$1.log
    shift
    "$@" >"$log" 2>&1 || {
        tail -n 40 "$log" >&2
        fail "$* failed in $PWD (log: $log)"
    }
}
cd "$src"
echo "Building Hamlib $version's rigctld (about 5 minutes on 2 cores)" >&2
step bootstrap ./bootstrap
step configure ./configure --prefix="$prefix" "${options[@]}"
# The library with every back end, then the two programs; the other tools, tests and documentation are
# left out.
# shellcheck disable=SC2016 # expanded by make
step library make -j"${TARVEX_HAMLIB_JOBS:-2}" \
    SUBDIRS='macros include lib security $(BACKEND_LIST) $(RIG_BACKEND_LIST) $(ROT_BACKEND_LIST) $(AMP_BACKEND_LIST) src'
step programs make -j"${TARVEX_HAMLIB_JOBS:-2}" -C tests rigctld rigctl
mkdir -p "$prefix/bin"
# Without their debugging symbols: a tenth of the size in the cache.
strip --strip-debug -o "$prefix/bin/rigctld" tests/rigctld
strip --strip-debug -o "$prefix/bin/rigctl" tests/rigctl
"$prefix/bin/rigctld" --version | grep -F "$version" >/dev/null || fail "the rigctld built is not $version"
touch "$prefix/.complete"
cd "$root"
rm -rf "$work"
echo "Hamlib $version built in $(($(date +%s) - started)) s" >&2
echo "$prefix/bin"
