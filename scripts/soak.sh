#!/usr/bin/env bash
# soak.sh [--faults] [SECONDS] [SAMPLE_SECONDS] — runs the panel against catsim behind rigctld for SECONDS
# (default 3600) with dial, power and split activity (bench/SoakDriver.cpp), and samples the panel's resident
# memory and CPU every SAMPLE_SECONDS (default 60). Prints a table, writes build-bench/soak.csv (with
# --faults: soak-faults.csv and soak-faults.txt, the driver's report), and fails when memory grew (more than
# 2 MB between the first and the last quarter), a message box appeared that no click raised, the panel's
# event loop paused over 100 ms, a save did not load back as written, or the panel stopped following the
# dial.
#
# --faults adds: rigctld killed every 5 min (started again 10 s later), the radio silent for 30 s every
# 7 min, a second client setting frequencies every 3 s, and every 10 min a setting changed through the
# settings dialog and saved by closing the panel, which then opens again. SOAK_DRIVER_OPTIONS passes more
# options to the driver (--kill-every S, --silent-every S, --save-every S) for a shorter trial.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

faults=()
name=soak
if [ "${1:-}" = --faults ]; then
    faults=(--faults)
    name=soak-faults
    shift
fi
seconds=${1:-3600}
sample=${2:-60}

scripts/ensure-packages.sh $(cat scripts/packages.txt)
work=$(mktemp -d)
trap 'bench_cleanup; rm -rf "$work"' EXIT
bench_need_display

bench_build catsim tarvex-simradio tarvex_bench_soak

# shellcheck disable=SC2086 # the driver's options are words
"$BENCH_BUILD/tarvex_bench_soak" --seconds "$seconds" "${faults[@]}" ${SOAK_DRIVER_OPTIONS:-} "$work/soak.ini" \
    >"$work/soak.out" 2>"$work/soak.err" &
soak_pid=$!
BENCH_PIDS+=("$soak_pid")
# The driver starts the simulated radio itself and names the directory of its trace first.
radio=
for _ in $(seq 300); do
    radio=$(sed -n '/^radio /{s///p;q}' "$work/soak.out")
    [ -n "$radio" ] && break
    kill -0 "$soak_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$radio" ]; then
    echo "the soak driver did not start the simulated radio:" >&2
    cat "$work/soak.err" >&2
    exit 1
fi

csv="$BENCH_BUILD/$name.csv"
hz=$(getconf CLK_TCK)
echo "elapsed_s,rss_mb,cpu_percent,cat_commands_per_s" >"$csv"
printf '%10s %10s %12s %14s\n' "elapsed s" "RSS MB" "CPU % core" "CAT cmds/s"
started=$(date +%s)
ticks=$(bench_cpu_ticks "$soak_pid")
cat_count=$(bench_cat_commands "$radio")
while kill -0 "$soak_pid" 2>/dev/null; do
    sleep "$sample"
    [ -r "/proc/$soak_pid/stat" ] || break
    now_ticks=$(bench_cpu_ticks "$soak_pid") || break
    rss=$(bench_rss_kb "$soak_pid") || break
    now_cat=$(bench_cat_commands "$radio" 2>/dev/null) || break
    line=$(awk -v e="$(($(date +%s) - started))" -v r="$rss" -v t="$((now_ticks - ticks))" -v hz="$hz" \
        -v s="$sample" -v c="$((now_cat - cat_count))" \
        'BEGIN { printf "%d,%.1f,%.2f,%.1f", e, r / 1024, 100 * t / hz / s, c / s }')
    echo "$line" >>"$csv"
    IFS=, read -r e r c k <<<"$line"
    printf '%10s %10s %12s %14s\n' "$e" "$r" "$c" "$k"
    ticks=$now_ticks cat_count=$now_cat
done

status=0
wait "$soak_pid" || status=$?
grep -v '^radio ' "$work/soak.out" | tee "$BENCH_BUILD/$name.txt"
grep -v XDG_RUNTIME_DIR "$work/soak.err" | tail -n 5 || true

# Memory is flat when the median of the last quarter of the samples is within 2 MB of the first quarter's.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
samples=$(($(wc -l <"$csv") - 1))
quarter=$((samples / 4))
if [ "$quarter" -lt 1 ]; then
    verdict="too few samples to judge memory"
else
    first=$(sed -n "2,$((quarter + 1))p" "$csv" | cut -d, -f2 | median)
    last=$(tail -n "$quarter" "$csv" | cut -d, -f2 | median)
    verdict=$(awk -v a="$first" -v b="$last" 'BEGIN {
        printf "RSS first quarter %.1f MB, last quarter %.1f MB, growth %.1f MB: %s", a, b, b - a,
            (b - a <= 2.0 ? "flat" : "GROWING") }')
fi
rss_start=$(sed -n 2p "$csv" | cut -d, -f2)
rss_end=$(tail -n 1 "$csv" | cut -d, -f2)
echo "RSS at the first sample ${rss_start:-?} MB, at the last ${rss_end:-?} MB" | tee -a "$BENCH_BUILD/$name.txt"
echo "$verdict" | tee -a "$BENCH_BUILD/$name.txt"
[[ $verdict == *GROWING* ]] && status=1
exit "$status"
