#!/usr/bin/env bash
# fuzz.sh [SECONDS] [TARGET...] — builds the libFuzzer targets with clang and runs each for SECONDS
# (default 60). Seeds come from fuzz/corpus/<target>/; what the fuzzer learns is kept in the build
# directory, so later runs start from it. A crash leaves its input in build-fuzz/crashes/<target>/ and
# makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
all_targets=(fuzz_byte_codec fuzz_power_reply fuzz_ini_file fuzz_ini_values fuzz_rigctld_reply fuzz_flrig_reply)
targets=("${@:-${all_targets[@]}}")

scripts/ensure-packages.sh clang libclang-rt-14-dev $(cat scripts/packages.txt)

build=build-fuzz
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${targets[@]}" -j2

failed=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    crashes="$build/crashes/$target"
    mkdir -p "$corpus" "$crashes"
    seeds=()
    [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
    echo "== $target: ${seconds}s"
    if ! "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$corpus" "${seeds[@]}" 2>"$build/$target.log"; then
        failed+=("$target")
        tail -n 40 "$build/$target.log"
    else
        grep -E "^stat::(number_of_executed_units|new_units_added)|^Done" "$build/$target.log" || true
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzzing found faults in: ${failed[*]} (inputs in $build/crashes/)"
    exit 1
fi
echo "Fuzzing found nothing in ${#targets[@]} targets, ${seconds}s each."
