#!/usr/bin/env bash
# stress-tests.sh [N [PRESET...]] — runs the UI, integration and fault-injection tests N times (default 20) in
# the default and the sanitizer build (or the presets named) while a busy loop takes one core, as CI does
# (CI=true: a skip fails). Prints the failed runs and the time each build took; the logs of failed runs go to
# build*/stress-N.log. Exits 1 when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-20}
shift || true
presets=("$@")
[ $# -gt 0 ] || presets=(default sanitize)
export CI=true

scripts/ensure-packages.sh $(cat scripts/packages.txt)

(while :; do :; done) &
busy=$!
trap 'kill "$busy"' EXIT

failures=0
for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" >/dev/null
    dir=build
    [ "$preset" = default ] || dir=build-$preset
    failed=0
    start=$SECONDS
    for ((run = 1; run <= runs; run++)); do
        log="$dir/stress-$run.log"
        if ctest --preset "$preset" -L 'ui|integration|fault' >"$log" 2>&1; then
            rm -f "$log"
        else
            failed=$((failed + 1))
            echo "$preset run $run failed: $(grep -c '\*\*\*Failed\|\*\*\*Timeout\|\*\*\*Exception' "$log") tests, see $log"
        fi
    done
    echo "$preset: $runs loaded runs, $failed failed, $((SECONDS - start)) s"
    failures=$((failures + failed))
done
[ "$failures" -eq 0 ]
