#!/usr/bin/env bash
# soak.sh [SECONDS] [SAMPLE_SECONDS] — runs the panel against catsim behind rigctld for SECONDS (default
# 3600) with dial, power and split activity (bench/SoakDriver.cpp), and samples the panel's resident memory
# and CPU every SAMPLE_SECONDS (default 60). Prints a table, writes build-bench/soak.csv, and fails when
# memory grew (more than 2 MB between the first and the last quarter), a message box appeared, or the
# panel stopped following the dial.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

seconds=${1:-3600}
sample=${2:-60}

scripts/ensure-packages.sh $(cat scripts/packages.txt)
bench_need_display "$0" "$seconds" "$sample"

bench_build catsim tarvex-simradio tarvex_bench_soak

work=$(mktemp -d)
trap 'bench_cleanup; rm -rf "$work"' EXIT
port=$(bench_free_port)
bench_start_radio "$work/radio" "$port"
bench_write_settings "$work/soak.ini" "$port"

"$BENCH_BUILD/tarvex_bench_soak" --control "$work/radio/control.sock" --seconds "$seconds" "$work/soak.ini" \
    >"$work/soak.out" 2>"$work/soak.err" &
soak_pid=$!
BENCH_PIDS+=("$soak_pid")

csv="$BENCH_BUILD/soak.csv"
hz=$(getconf CLK_TCK)
echo "elapsed_s,rss_mb,cpu_percent,cat_commands_per_s" >"$csv"
printf '%10s %10s %12s %14s\n' "elapsed s" "RSS MB" "CPU % core" "CAT cmds/s"
started=$(date +%s)
ticks=$(bench_cpu_ticks "$soak_pid")
cat_count=$(bench_cat_commands "$work/radio")
while kill -0 "$soak_pid" 2>/dev/null; do
    sleep "$sample"
    [ -r "/proc/$soak_pid/stat" ] || break
    now_ticks=$(bench_cpu_ticks "$soak_pid") || break
    rss=$(bench_rss_kb "$soak_pid") || break
    now_cat=$(bench_cat_commands "$work/radio")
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
cat "$work/soak.out"
grep -v XDG_RUNTIME_DIR "$work/soak.err" | tail -n 5 || true

# Memory is flat when the median of the last quarter of the samples is within 2 MB of the first quarter's.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
samples=$(($(wc -l <"$csv") - 1))
quarter=$((samples / 4))
if [ "$quarter" -lt 1 ]; then
    verdict="too few samples to judge memory"
else
    first=$(tail -n +2 "$csv" | head -n "$quarter" | cut -d, -f2 | median)
    last=$(tail -n "$quarter" "$csv" | cut -d, -f2 | median)
    verdict=$(awk -v a="$first" -v b="$last" 'BEGIN {
        printf "RSS first quarter %.1f MB, last quarter %.1f MB, growth %.1f MB: %s", a, b, b - a,
            (b - a <= 2.0 ? "flat" : "GROWING") }')
fi
echo "$verdict"
[[ $verdict == *GROWING* ]] && status=1
exit "$status"
