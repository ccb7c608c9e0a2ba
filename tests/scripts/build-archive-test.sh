#!/usr/bin/env bash
# build-archive-test.sh CACHE_VARIABLE ARCHIVES_VARIABLE SCRIPT [ARGUMENT...] — a build script of scripts/
# (build-qt-windows.sh, build-hamlib.sh VERSION) with an archive of its result at hand, in a cache of its own
# (CACHE_VARIABLE) and with a small stand-in for the result under the right name, found through
# ARCHIVES_VARIABLE: a wrong sum and a broken archive each fail with an error that names the file and leave
# nothing in the cache; a good archive is unpacked and marked complete; --archive writes an archive whose sum
# checks. Each run is cut short after a minute, so that a check that lets the script go on to build fails
# here instead of taking most of an hour.
set -euo pipefail
cache_variable=$1
archives_variable=$2
shift 2
command=("$(realpath "$(dirname "$0")/../../scripts/$1")" "${@:2}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export "$cache_variable=$work/cache"
name=$("${command[@]}" --name)

fail() {
    echo "build-archive-test.sh ($name): $*" >&2
    exit 1
}
run() { timeout 60 env "$archives_variable=$ARCHIVES" "${command[@]}" "$@"; }
# An archive of DIR/$name in ARCHIVES with its sum beside it.
pack() {
    mkdir -p "$2"
    tar -C "$1" -cJf "$2/$name.tar.xz" "$name"
    (cd "$2" && sha256sum "$name.tar.xz" >"$name.tar.xz.sha256")
}
# The run must fail, name the archive and leave no build behind.
refused() {
    local output
    if output=$(ARCHIVES=$1 run 2>&1); then
        fail "$2 was taken: $output"
    fi
    grep -qF "$1/$name.tar.xz" <<<"$output" || fail "the error for $2 does not name the archive: $output"
    [ ! -e "$work/cache/$name" ] || fail "$2 left a build in the cache"
}

mkdir -p "$work/made/$name/lib"
echo made >"$work/made/$name/lib/marker"
touch "$work/made/$name/.complete"
pack "$work/made" "$work/good"

mkdir "$work/wrong-sum"
cp "$work/good/$name.tar.xz" "$work/wrong-sum/"
echo "$(printf '0%.0s' $(seq 64))  $name.tar.xz" >"$work/wrong-sum/$name.tar.xz.sha256"
refused "$work/wrong-sum" "an archive with a wrong sum"

mkdir "$work/broken"
# Cut off halfway, as by an interrupted copy.
head -c $(($(stat -c %s "$work/good/$name.tar.xz") / 2)) "$work/good/$name.tar.xz" >"$work/broken/$name.tar.xz"
(cd "$work/broken" && sha256sum "$name.tar.xz" >"$name.tar.xz.sha256")
refused "$work/broken" "a broken archive"

# The result's folder or a folder in it (Hamlib's bin/).
prefix=$(ARCHIVES="$work/none:$work/good" run 2>/dev/null) || fail "the good archive was refused"
[[ $prefix == "$work/cache/$name" || $prefix == "$work/cache/$name/"* ]] || fail "the build is said to be in $prefix"
if [ ! -f "$work/cache/$name/.complete" ] || [ "$(cat "$work/cache/$name/lib/marker")" != made ]; then
    fail "the good archive was not unpacked"
fi

ARCHIVES= run --archive "$work/out" >/dev/null
(cd "$work/out" && sha256sum --check --quiet "$name.tar.xz.sha256") || fail "--archive wrote a wrong sum"
# The whole list is read before it is searched: a reader that stops at its first match would let tar die of
# SIGPIPE whenever tar had more names to write, and pipefail would take that for a missing entry.
listing=$(tar -tJf "$work/out/$name.tar.xz")
grep -qx "$name/.complete" <<<"$listing" || fail "--archive left out $name/.complete"
echo "build-archive-test.sh ($name): passed"
