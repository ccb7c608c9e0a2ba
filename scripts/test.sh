#!/usr/bin/env bash
# Runs every test: sets up what is missing, builds with warnings as errors, runs the unit, UI,
# integration and fault-injection tests (most of those that involve rigctld once for each Hamlib release), then
# builds and runs them all again with AddressSanitizer and UBSan, builds the benchmarks, fuzzes every fuzz
# target briefly, and runs the Windows panel's tests under Wine.
set -euo pipefail

# The kernel shares the CPUs out between sessions before it shares them between the processes in each (its
# autogroups). With a busy loop on each core in the same session as the tests, the kernel's threads that carry
# a pseudo-terminal's bytes waited seconds at a time for a CPU, and a simulated radio's replies with them
# (measured on Linux 6.18). The steps therefore run in a session of their own; a signal that ends this script
# ends them.
if [ "$(awk '{ print $6 }' "/proc/$$/stat")" != "$$" ]; then
    setsid "$0" "$@" &
    session=$!
    # Started in the background, the session ignores SIGINT: it is asked to end with SIGTERM.
    trap 'kill -TERM -- "-$session" 2>/dev/null' INT TERM
    status=0
    wait "$session" || status=$?
    # A signal passed on ends the wait before the session has ended.
    while kill -0 "$session" 2>/dev/null; do
        status=0
        wait "$session" || status=$?
    done
    exit "$status"
fi

cd "$(dirname "$0")/.."

scripts/ensure-packages.sh $(cat scripts/packages.txt)

# A test that cannot set up what it needs fails instead of skipping. Tests that need a display start their
# own Xvfb.
export CI="${CI:-true}"

# The long steps overlap: what builds runs in the background at the lowest priority (scripts/lib/background.sh)
# while tests, which mostly wait on radios, timers and sockets, run in the foreground.
# shellcheck source=lib/background.sh
source scripts/lib/background.sh

# Most tests that involve rigctld run once for each Hamlib release operators run: the distribution's on PATH
# (4.5 on Debian 12) and 4.6 and 4.7, built from their sources in TARVEX_HAMLIB_ARCHIVES (.ci/run names
# CI's cache, which may hold them built) and kept for the next run. They build while the default build's
# first tests run.
hamlib_versions=(4.6.5 4.7.2)
for version in "${hamlib_versions[@]}"; do
    start_background "hamlib-$version" scripts/build-hamlib.sh "$version"
done

# The default build, and its tests that need no newer rigctld.
unset TARVEX_RIGCTLD_DIRS
cmake --preset default -DTARVEX_RIGCTLD_DIRS=
cmake --build --preset default
ctest --preset default

failed=0
for version in "${hamlib_versions[@]}"; do
    await_background "hamlib-$version" || failed=1
done
[ "$failed" -eq 0 ] || {
    echo "test.sh: a Hamlib build failed (its error is above)" >&2
    exit 1
}
rigctld_dirs=()
for version in "${hamlib_versions[@]}"; do
    rigctld_dirs+=("$(scripts/build-hamlib.sh "$version")")
done
TARVEX_RIGCTLD_DIRS=$(
    IFS=:
    echo "${rigctld_dirs[*]}"
)
export TARVEX_RIGCTLD_DIRS

# The same build configured again registers the tests for the newer releases, which run while the
# sanitizer build compiles.
cmake --preset default >/dev/null
start_background sanitize-build sh -c 'cmake --preset sanitize >/dev/null && cmake --build --preset sanitize'
newer_labels=$(printf '%s|' "${hamlib_versions[@]}" | sed 's/\./\\./g; s/|$//')
ctest --preset default -L "^hamlib-($newer_labels)\$" --output-junit ctest-results-newer-hamlib.xml
scripts/hamlib-test-counts.sh build/ctest-results.xml build/ctest-results-newer-hamlib.xml

# The sanitizer build's tests, on the distribution's rigctld, while the Windows panel and the benchmarks
# build. The benchmarks are built, not run (scripts/bench.sh runs them), so that they cannot break unnoticed.
await_background sanitize-build
start_background windows-and-bench-builds sh -c \
    'scripts/test-windows.sh --gui --build-only && cmake -S bench -B build-bench >/dev/null &&
     cmake --build build-bench -j2'
ctest --preset sanitize
scripts/hamlib-test-counts.sh build-sanitize/ctest-results.xml
await_background windows-and-bench-builds

# A short run of every fuzz target (libFuzzer, ASan+UBSan); longer runs: scripts/fuzz.sh SECONDS.
scripts/fuzz.sh 15

# The Windows panel, cross-built with mingw-w64 on a static Qt, under Wine: the toolkit-free layers, the
# OmniRig COM client against the fake servers, tarvex.exe driven through its window, and the zip and the
# installer. Qt for Windows comes from TARVEX_QT_WINDOWS_ARCHIVES when an archive of it is there (.ci/run
# names CI's cache), else from a build of its own that takes most of an hour and is kept for the next run.
scripts/test-windows.sh --gui
echo "All tests passed."
