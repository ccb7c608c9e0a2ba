#!/usr/bin/env bash
# Runs every test: sets up what is missing, builds with warnings as errors, runs the unit, UI,
# integration and fault-injection tests (most of those that involve rigctld once for each Hamlib release), then
# builds and runs them all again with AddressSanitizer and UBSan, builds the benchmarks, fuzzes every fuzz
# target briefly, and runs the Windows panel's tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh $(cat scripts/packages.txt)

# A test that cannot set up what it needs fails instead of skipping. Tests that need a display start their
# own Xvfb.
export CI="${CI:-true}"

# Most tests that involve rigctld run once for each Hamlib release operators run: the distribution's on PATH
# (4.5 on Debian 12) and 4.6 and 4.7, built from their sources in TARVEX_HAMLIB_ARCHIVES (.ci/run names
# CI's cache, which may hold them built) and kept for the next run.
# Both build at once: the steps of one that use a single core (bootstrap, configure, the many small back-end
# folders, linking) leave the other core to the other.
hamlib_versions=(4.6.5 4.7.2)
built=$(mktemp -d)
builds=()
for version in "${hamlib_versions[@]}"; do
    scripts/build-hamlib.sh "$version" >"$built/$version" &
    builds+=($!)
done
failed=0
for build in "${builds[@]}"; do
    wait "$build" || failed=1
done
[ "$failed" -eq 0 ] || {
    echo "test.sh: a Hamlib build failed (its error is above)" >&2
    exit 1
}
rigctld_dirs=()
for version in "${hamlib_versions[@]}"; do
    rigctld_dirs+=("$(cat "$built/$version")")
done
rm -r "$built"
TARVEX_RIGCTLD_DIRS=$(
    IFS=:
    echo "${rigctld_dirs[*]}"
)
export TARVEX_RIGCTLD_DIRS

cmake --workflow --preset default
scripts/hamlib-test-counts.sh build
cmake --workflow --preset sanitize
scripts/hamlib-test-counts.sh build-sanitize

# The benchmarks are built, not run (scripts/bench.sh runs them), so that they cannot break unnoticed.
cmake -S bench -B build-bench >/dev/null
cmake --build build-bench -j2

# A short run of every fuzz target (libFuzzer, ASan+UBSan); longer runs: scripts/fuzz.sh SECONDS.
scripts/fuzz.sh 15

# The Windows panel, cross-built with mingw-w64 on a static Qt, under Wine: the toolkit-free layers, the
# OmniRig COM client against the fake servers, tarvex.exe driven through its window, and the zip and the
# installer. Qt for Windows comes from TARVEX_QT_WINDOWS_ARCHIVES when an archive of it is there (.ci/run
# names CI's cache), else from a build of its own that takes most of an hour and is kept for the next run.
scripts/test-windows.sh --gui
echo "All tests passed."
