#!/usr/bin/env bash
# bench.sh [--quick] [--neighbour | --rows] [--idle SECONDS] [--changes N] [--radio-changes N]
#          [--radio-idle SECONDS] — measures the panel against the simulated radio, behind
# rigctld in three setups (its default cache, cache off, a second client), and compares it with flrig
# driving the same radio:
#   dial-to-display latency (catsim dials VFO A; time until the display shows it), CAT commands per second
#   reaching the radio at idle, idle CPU, resident memory, start-up to the first painted panel; split and
#   mode changed at the radio until the rig link reads them; the longest CAT pause after a power set and
#   the time until its read-back.
# Then the panel through flrig (Server=flrig) on the same flrig: dial-to-display latency beside flrig's own.
# A second table has a row per rigctld (PATH's and one per folder of TARVEX_RIGCTLD_DIRS, colon-separated,
# as scripts/build-hamlib.sh prints them): the moving and the isolated dial and the CAT load at idle, on the
# FT-991; a row per simulated radio behind PATH's rigctld and the newest of those folders: the isolated dial
# and the CAT load at idle; and rows for faster polls on PATH's rigctld, with what they cost at idle.
# Prints both tables (also written to build-bench/results.md). The second table's rows: 30 s idle windows
# and 12 isolated changes. A third table has two rows per rigctld, each rigctld with its defaults: a client
# polling as WSJT-X does (tarvex_bench_neighbour) alone, then with the panel beside, in one run: the CAT load
# at the radio, the client's answer time and the daemon's cache timeout meanwhile, over 30 s windows.
# --quick: 15 s idle windows, 50 dial changes and 40 split or mode changes; rows with 10 s idle windows and 6
# isolated changes; 15 s windows beside the client. --neighbour: the third table only.
# --rows: one run, every radio. The first table with setup (a) alone (the moving, isolated and spinning dial,
# split and mode, the 100 and 300 ms round trips and flrig's FT-991A beside it), then, in place of the second
# and third tables, a row per catsim radio (FT-991, IC-7300, TS-590SG, FTDX101D) and rigctld (PATH's and the
# newest of TARVEX_RIGCTLD_DIRS): the panel on the rigctld it starts itself on the radio's link (the release of
# the row), flrig 1.4.7 beside it on its own catsim as the same radio; the isolated dial over
# --radio-changes changes (50), the CAT load at idle and the panel's and its rigctld's idle CPU over
# --radio-idle windows (60 s); Tarvex's isolated p95 over flrig's, and its CAT load over the budget: flrig's
# on that radio in the same run, 10.5 commands/s on the IC-7300, which flrig does not drive. The rows' dials
# run at once, each on its own radio and port; their idle windows one at a time with nothing else running.
# It takes about 35 minutes (estimated from the trial); --quick --rows --radio-changes 6 --radio-idle 10 took
# 10 minutes on 15 cores.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

# The panel's own default poll interval (PollMs), which every row but the other-interval ones uses.
poll_ms=140
idle_seconds=60
changes=200
isolated=24
link_changes=100
spins=5
cables=3
row_idle_seconds=30
row_changes=12
neighbour_seconds=30
neighbour_only=false
radio_table=false
radio_changes=50
radio_idle_seconds=60
usage="usage: $0 [--quick] [--neighbour | --rows] [--idle SECONDS] [--changes N] [--radio-changes N] [--radio-idle SECONDS]"
while [ $# -gt 0 ]; do
    case $1 in
    --quick) idle_seconds=15 changes=50 isolated=12 link_changes=40 spins=3 cables=2 row_idle_seconds=10 row_changes=6 neighbour_seconds=15 ;;
    --neighbour) neighbour_only=true ;;
    --rows) radio_table=true ;;
    --idle) idle_seconds=$2; shift ;;
    --changes) changes=$2; shift ;;
    --radio-changes) radio_changes=$2; shift ;;
    --radio-idle) radio_idle_seconds=$2; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
    shift
done
if $neighbour_only && $radio_table; then
    echo "$usage" >&2
    exit 2
fi

# rigctld_version FOLDER: the Hamlib version of FOLDER's rigctld, or of PATH's when FOLDER is empty.
rigctld_version() {
    "${1:+$1/}rigctld" --version | sed -n 's/.*Hamlib \([0-9][0-9.]*\).*/\1/p'
}

# The rigctlds of the second table: PATH's first. The radios run behind PATH's and the newest of the others.
rigctld_dirs=("")
IFS=: read -ra more_dirs <<<"${TARVEX_RIGCTLD_DIRS:-}"
newest_dir="" newest_version=""
for dir in "${more_dirs[@]}"; do
    [ -n "$dir" ] || continue
    if [ ! -x "$dir/rigctld" ]; then
        echo "TARVEX_RIGCTLD_DIRS: no rigctld in $dir" >&2
        exit 2
    fi
    rigctld_dirs+=("$dir")
    version=$(rigctld_version "$dir")
    if [ "$(printf '%s\n' "$newest_version" "$version" | sort -V | tail -n 1)" = "$version" ]; then
        newest_dir=$dir newest_version=$version
    fi
done
radio_dirs=("")
[ -n "$newest_dir" ] && radio_dirs+=("$newest_dir")

scripts/ensure-packages.sh $(cat scripts/packages.txt) flrig
work=$(mktemp -d)
trap 'bench_cleanup; rm -rf "$work"' EXIT
bench_need_display

echo "Building the optimised program and the bench tools..."
bench_build tarvex catsim tarvex-simradio linkdelay tarvex_bench_dial tarvex_bench_startup tarvex_bench_link \
    tarvex_bench_neighbour
relay_program="$BENCH_BUILD/program/tools/linkdelay"
warmup=5

# measure_idle SECONDS PID RADIO_DIR [HELPER_PID]: "<cpu %> <rss MB> <CAT commands/s> <helper cpu %>" over
# an idle window of SECONDS, after a warm-up. The helper is a process that does the program's radio work for
# it (rigctld).
measure_idle() {
    local seconds=$1 pid=$2 radio=$3 helper=${4:-} ticks0 cat0 helper0=0 ticks1 cat1 helper1=0
    sleep "$warmup"
    ticks0=$(bench_cpu_ticks "$pid")
    cat0=$(bench_cat_commands "$radio")
    [ -n "$helper" ] && helper0=$(bench_cpu_ticks "$helper")
    sleep "$seconds"
    ticks1=$(bench_cpu_ticks "$pid")
    cat1=$(bench_cat_commands "$radio")
    [ -n "$helper" ] && helper1=$(bench_cpu_ticks "$helper")
    awk -v t="$((ticks1 - ticks0))" -v h="$((helper1 - helper0))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
        -v rss="$(bench_rss_kb "$pid")" -v c="$((cat1 - cat0))" \
        -v helper="$helper" 'BEGIN {
            printf "%.2f %.1f %.1f %s\n", 100 * t / hz / s, rss / 1024, c / s, helper == "" ? "-" : sprintf("%.2f", 100 * h / hz / s)
        }'
}

# idle_panel SECONDS RADIO_DIR SETTINGS_FILE [own]: the real program with SETTINGS_FILE, left alone; prints
# measure_idle's line. Its rigctld is the one bench_start_radio started last, or with "own" the one the
# program starts itself.
idle_panel() {
    local seconds=$1 radio_dir=$2 parent=$BENCH_RADIO_PID panel_pid rigctld_pid=""
    # The program finds its settings beside itself.
    cp "$3" "$BENCH_BUILD/RuzUzivezi.ini"
    "$BENCH_BUILD/tarvex" &
    panel_pid=$!
    BENCH_PIDS+=("$panel_pid")
    [ "${4:-}" = own ] && parent=$panel_pid
    for _ in $(seq 100); do
        rigctld_pid=$(pgrep -P "$parent" -x rigctld) && break
        sleep 0.1
    done
    [ -n "$rigctld_pid" ] || echo "no rigctld beside the panel (settings $3)" >&2
    measure_idle "$seconds" "$panel_pid" "$radio_dir" "$rigctld_pid"
    kill "$panel_pid"
    wait "$panel_pid" 2>/dev/null || true
}

# latency_field SUMMARY NAME: one value of the dial tool's "count=… p50=… p95=… max=…" line.
latency_field() {
    sed -n "s/.*\b$2=\([0-9.]*\).*/\1/p" <<<"$1"
}

# --- The third table: beside another program's client, on a rigctld the panel does not own.
# neighbour_window PORT RADIO_DIR: the WSJT-X-like client on rigctld at PORT for neighbour_seconds; prints
# "<CAT commands/s at the radio meanwhile> <the client's summary>".
neighbour_window() {
    local cat0 answers
    cat0=$(bench_cat_commands "$2")
    answers=$("$BENCH_BUILD/tarvex_bench_neighbour" --port "$1" --seconds "$neighbour_seconds")
    awk -v c="$(($(bench_cat_commands "$2") - cat0))" -v s="$neighbour_seconds" -v a="$answers" \
        'BEGIN { printf "%.1f %s\n", c / s, a }'
}
# measure_neighbour RIGCTLD_DIR: the client alone, then with the real program beside it after a warm-up, on
# one rigctld with its defaults; fills alone and beside, keyed by the Hamlib version, and neighbour_rows.
neighbour_rows=()
declare -A alone beside
measure_neighbour() {
    local key port dir panel_pid
    key=$(rigctld_version "$1")
    dir="$work/neighbour-${#neighbour_rows[@]}"
    port=$(free_port)
    bench_start_radio --rigctld-dir "$1" --defaults "$dir" "$port"
    echo "Beside a WSJT-X-like client ($key): the client alone for ${neighbour_seconds}s..."
    alone[$key]=$(neighbour_window "$port" "$dir")
    echo "Beside a WSJT-X-like client ($key): with the panel for ${neighbour_seconds}s..."
    bench_write_settings "$BENCH_BUILD/RuzUzivezi.ini" "$port"
    "$BENCH_BUILD/tarvex" &
    panel_pid=$!
    BENCH_PIDS+=("$panel_pid")
    sleep "$warmup"
    beside[$key]=$(neighbour_window "$port" "$dir")
    kill "$panel_pid"
    wait "$panel_pid" 2>/dev/null || true
    bench_stop_radio
    neighbour_rows+=("$key")
}
neighbour_table() {
    echo "Beside a client polling as WSJT-X does (v, s, f, m, t once a second on its own connection), rigctld"
    echo "with its defaults, the FT-991: ${neighbour_seconds} s windows, the panel's after a ${warmup} s warm-up;"
    echo "the client's answer time from asking the VFO to the answer on PTT."
    echo
    n_row() { printf '| %-7s | %-14s | %12s | %10s | %10s | %10s | %18s |\n' "$@"; }
    n_row "rigctld" "clients" "CAT/s" "answer p50" "answer p95" "answer max" "rigctld cache (ms)"
    n_row "-------" "--------------" "-----------:" "---------:" "---------:" "---------:" "-----------------:"
    local key line
    for key in "${neighbour_rows[@]}"; do
        for line in "client alone:${alone[$key]}" "panel beside:${beside[$key]}"; do
            n_row "$key" "${line%%:*}" "$(awk '{ print $1 }' <<<"${line#*:}")" \
                "$(latency_field "${line#*:}" p50)" "$(latency_field "${line#*:}" p95)" \
                "$(latency_field "${line#*:}" max)" "$(sed -n 's/.*cache=\([0-9]*\).*/\1/p' <<<"${line#*:}")"
        done
    done
}
$radio_table || for dir in "${rigctld_dirs[@]}"; do
    measure_neighbour "$dir"
done
if $neighbour_only; then
    neighbour_table | tee "$BENCH_BUILD/results.md"
    exit 0
fi


# --- Tarvex: catsim behind a real rigctld (as tarvex-simradio starts it), the panel at its default poll, in
# three rigctld setups: (a) its default 500 ms cache, (b) the cache off, (c) (a) with a second client reading
# the frequency every second. The launcher turns the cache off; (a) and (c) set rigctld's default again.
# measure_tarvex SETUP [second-client] [RIGCTLD OPTION...]: fills latency[SETUP] and idle[SETUP].
measure_tarvex() {
    local setup=$1 client=$2 port
    shift 2
    port=$(free_port)
    bench_start_radio "$work/radio-$setup" "$port" "$@"
    [ "$client" = second-client ] && bench_second_client "$port"
    bench_write_settings "$work/latency.ini" "$port"
    echo "Tarvex ($setup): dial-to-display latency over $changes changes of a moving dial..."
    latency[$setup]=$("$BENCH_BUILD/tarvex_bench_dial" --control "$work/radio-$setup/control.sock" \
        --changes "$changes" panel "$work/latency.ini" || true)
    echo "Tarvex ($setup): dial-to-display latency over $isolated isolated changes..."
    isolated_latency[$setup]=$("$BENCH_BUILD/tarvex_bench_dial" --control "$work/radio-$setup/control.sock" \
        --isolated --changes "$isolated" panel "$work/latency.ini" || true)
    echo "Tarvex ($setup): $spins spinning dials..."
    spin[$setup]=$("$BENCH_BUILD/tarvex_bench_dial" --control "$work/radio-$setup/control.sock" \
        --spin "$spins" panel "$work/latency.ini" || true)
    [ "$setup" = a ] && measure_network "$port"

    echo "Tarvex ($setup): idle for ${idle_seconds}s..."
    idle[$setup]=$(idle_panel "$idle_seconds" "$work/radio-$setup" "$work/latency.ini")

    echo "Tarvex ($setup): split and mode changes at the radio, power sets..."
    link[$setup]=$("$BENCH_BUILD/tarvex_bench_link" --control "$work/radio-$setup/control.sock" --port "$port" \
        --changes "$link_changes" --clicks 7 || true)
    [ "$client" = second-client ] && kill "$BENCH_CLIENT_PID"
    bench_stop_radio
}
# (latency_rows reads some of them by name.)
# shellcheck disable=SC2034
declare -A latency isolated_latency idle link spin

# measure_network PORT: setup (a) through the delay relay: dial latency at 100 and 300 ms round trips, the
# power read-back at 100 ms, a pulled cable. Fills net100, net300, cable and link100.
measure_network() {
    local port=$1 control="$work/radio-a/control.sock" relay_pid relay_port
    local dial=("$BENCH_BUILD/tarvex_bench_dial" --control "$control" --rigctld-port "$port")
    echo "Tarvex (a) through a 100 ms round trip: dial latency over $changes changes..."
    net100=$("${dial[@]}" --delay 50 --changes "$changes" panel "$work/network.ini" || true)
    echo "Tarvex (a) through a 300 ms round trip: dial latency over $changes changes..."
    net300=$("${dial[@]}" --delay 150 --changes "$changes" panel "$work/network.ini" || true)
    echo "Tarvex (a) through a 100 ms round trip: $cables pulled cables..."
    cable=$("${dial[@]}" --delay 50 --cable "$cables" panel "$work/network.ini" || true)
    echo "Tarvex (a) through a 100 ms round trip: power sets..."
    # The relay ends at the end of its input: the fifo held open here.
    mkfifo "$work/relay.in"
    "$relay_program" --to "$port" --delay 50 <"$work/relay.in" >"$work/relay.out" &
    relay_pid=$!
    BENCH_PIDS+=("$relay_pid")
    exec 8>"$work/relay.in"
    for _ in $(seq 50); do grep -q '^listening' "$work/relay.out" 2>/dev/null && break; sleep 0.1; done
    relay_port=$(sed -n 's/^listening //p' "$work/relay.out")
    link100=$("$BENCH_BUILD/tarvex_bench_link" --control "$control" --port "$relay_port" --changes 10 --clicks 7 || true)
    exec 8>&-
    wait "$relay_pid" 2>/dev/null || true
}
measure_tarvex a none -C cache_timeout=500
if ! $radio_table; then
    measure_tarvex b none
    measure_tarvex c second-client -C cache_timeout=500
fi

echo "Tarvex: start-up, 10 runs..."
port=$(free_port)
bench_start_radio "$work/radio" "$port"
bench_write_settings "$work/latency.ini" "$port"
startups=()
for _ in $(seq 10); do
    startups+=("$("$BENCH_BUILD/tarvex_bench_startup" "$(date +%s%N)" "$work/latency.ini" | sed -n 's/^startup_ms=//p')")
done
read -r startup_median startup_max < <(printf '%s\n' "${startups[@]}" | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[NR] }')
bench_stop_radio

# --- The second table: each rigctld, each simulated radio, faster polls; rigctld with its default cache as
# in (a).
# measure_row RIGCTLD_DIR RADIO POLL_MS [moving]: one row, keyed "<version> <radio> <poll>" in rows: the
# isolated dial and the CAT load at idle, and with "moving" the moving dial too.
rows=()
declare -A row_moving row_isolated row_idle
measure_row() {
    local rigctld_dir=$1 radio=$2 poll=$3 moving=${4:-} port dir key
    key="$(rigctld_version "$rigctld_dir") $radio $poll"
    dir="$work/row-${#rows[@]}"
    port=$(free_port)
    bench_start_radio --radio "$radio" --rigctld-dir "$rigctld_dir" "$dir" "$port" -C cache_timeout=500
    bench_write_settings "$work/row.ini" "$port" "$poll" "$radio"
    local dial=("$BENCH_BUILD/tarvex_bench_dial" --control "$dir/control.sock")
    if [ "$moving" = moving ]; then
        echo "Tarvex ($key): dial-to-display latency over $changes changes of a moving dial..."
        row_moving[$key]=$("${dial[@]}" --changes "$changes" panel "$work/row.ini" || true)
    fi
    echo "Tarvex ($key): dial-to-display latency over $row_changes isolated changes..."
    row_isolated[$key]=$("${dial[@]}" --isolated --changes "$row_changes" panel "$work/row.ini" || true)
    echo "Tarvex ($key): idle for ${row_idle_seconds}s..."
    row_idle[$key]=$(idle_panel "$row_idle_seconds" "$dir" "$work/row.ini")
    bench_stop_radio
    rows+=("$key")
}
if ! $radio_table; then
    for dir in "${rigctld_dirs[@]}"; do
        measure_row "$dir" ft991 "$poll_ms" moving
    done
    for radio in ic7300 ts590sg ftdx101d; do
        for dir in "${radio_dirs[@]}"; do
            measure_row "$dir" "$radio" "$poll_ms"
        done
    done
    for poll in 200 150; do
        measure_row "" ft991 "$poll"
    done
fi

# --- flrig 1.4.7 on its own catsim (rigctld would share the terminal), with its defaults for the radio.
# flrig's name of each catsim radio it drives. flrig reads the IC-7300's address (CI-V 19 00) from catsim and
# sends nothing more: none for it.
declare -A flrig_xcvr=([ft991]=FT-991A [ts590sg]=TS-590SG [ftdx101d]=FTdx101D)
# Ports handed out in this run, so that radios set up together get different ones.
used_ports=()
claim_port() {
    while claimed_port=$(free_port) && [[ " ${used_ports[*]-} " == *" $claimed_port "* ]]; do :; done
    used_ports+=("$claimed_port")
}
# flrig_setup DIR RADIO: catsim as RADIO in DIR and flrig's configuration for it in DIR/config; sets
# flrig_port, its XML-RPC port. flrig takes the rig from flrig.prefs and its ports from <rig>.prefs; without
# "version" there it ignores the file and stays in its no-port test mode. comm_baudrate is an index: 7 is
# 38400; xmlport its XML-RPC port.
flrig_setup() {
    local dir=$1 xcvr=${flrig_xcvr[$2]}
    bench_start_catsim "$2" "$dir"
    mkdir -p "$dir/config"
    claim_port
    flrig_port=$claimed_port
    printf '; FLTK preferences file format 1.0\n; vendor: w1hkj.com\n; application: flrig\n\n[.]\n\nxcvr_name:%s\n' \
        "$xcvr" >"$dir/config/flrig.prefs"
    printf '; FLTK preferences file format 1.0\n; vendor: w1hkj.com\n; application: %s\n\n[.]\n\nversion:1.4.7\nxcvr_serial_port:%s\ncomm_baudrate:7\nxmlport:%s\n' \
        "$xcvr" "$(readlink -f "$dir/radio.pty")" "$flrig_port" >"$dir/config/$xcvr.prefs"
}

# start_flrig DIR [OPTIONS]: runs flrig on flrig_setup's configuration in DIR; sets flrig_pid. With
# --debug-level 4 it returns once flrig has opened the radio's link.
start_flrig() {
    local dir=$1
    shift
    flrig --config-dir "$dir/config/" "$@" >"$dir/flrig.out" 2>&1 &
    flrig_pid=$!
    BENCH_PIDS+=("$flrig_pid")
    if [ "${1:-}" = --debug-level ]; then
        for _ in $(seq 100); do grep -q startXcvrSerial "$dir/config/debug_log.txt" 2>/dev/null && break; sleep 0.1; done
    fi
}
# stop_flrig PID
stop_flrig() {
    kill "$1"
    wait "$1" 2>/dev/null || true
}
# wait_flrig_listening PORT: flrig listens about 15 s after its start, once it has read the radio.
wait_flrig_listening() {
    for _ in $(seq 300); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && break; sleep 0.1; done
}

peer_note=""
flrig_dir="$work/flrig"
flrig_setup "$flrig_dir" ft991
# Latency from flrig's debug log (see bench/FlrigLog.h); the log costs CPU, so idle is a second run.
echo "flrig: dial-to-display latency over $changes changes..."
start_flrig "$flrig_dir" --debug-level 4
log="$flrig_dir/config/debug_log.txt"
if flrig_latency=$("$BENCH_BUILD/tarvex_bench_dial" --control "$flrig_dir/control.sock" --changes "$changes" \
    flrig "$log" 2>"$flrig_dir/dial.err"); then
    echo "flrig: dial-to-display latency over $isolated isolated changes..."
    flrig_isolated=$("$BENCH_BUILD/tarvex_bench_dial" --control "$flrig_dir/control.sock" --isolated \
        --changes "$isolated" flrig "$log" 2>>"$flrig_dir/dial.err" || true)
    echo "flrig: $spins spinning dials..."
    flrig_spin=$("$BENCH_BUILD/tarvex_bench_dial" --control "$flrig_dir/control.sock" --spin "$spins" \
        flrig "$log" 2>>"$flrig_dir/dial.err" || true)
    # The panel through the same flrig, in the same run; flrig listens about 15 s after its start.
    echo "Tarvex through flrig: dial-to-display latency over $changes changes..."
    wait_flrig_listening "$flrig_port"
    printf '[RigLink]\nServer=flrig\nHost=127.0.0.1\nPort=%s\nPollMs=%s\n' "$flrig_port" "$poll_ms" >"$work/flrig.ini"
    through_flrig=$("$BENCH_BUILD/tarvex_bench_dial" --control "$flrig_dir/control.sock" --changes "$changes" \
        panel "$work/flrig.ini" || true)
    stop_flrig "$flrig_pid"
    echo "flrig: idle for ${idle_seconds}s..."
    start_flrig "$flrig_dir"
    read -r flrig_cpu flrig_rss flrig_cat _ < <(measure_idle "$idle_seconds" "$flrig_pid" "$flrig_dir")
else
    peer_note="flrig did not read the dialled frequency from the radio: $(tail -n 1 "$flrig_dir/dial.err")"
    flrig_latency="" flrig_isolated="" flrig_spin="" flrig_cpu="" flrig_rss="" flrig_cat="" through_flrig=""
fi
stop_flrig "$flrig_pid"

# --- The table per radio (--rows): each catsim radio behind PATH's rigctld and the newest of the others, the
# panel on the rigctld it starts itself on the radio's link (settings Model, Device, Rigctld), as operators
# run it: that daemon's cache is the panel's to lower. flrig beside it on its own catsim as the same radio.
# The isolated dials of all rows run at once, each on its own radio; then the idle windows one at a time,
# with nothing else of the bench running.
# The Hamlib model of each catsim radio, as in tools/catsim/RadioModels.h.
declare -A hamlib_model=([ft991]=1035 [ic7300]=3073 [ts590sg]=2037 [ftdx101d]=1040)
radios=(ft991 ic7300 ts590sg ftdx101d)
# Where flrig does not drive the radio: about what the panel's poll cost before this table, in commands/s.
fallback_budget=10.5
radio_rows=()
declare -A radio_isolated radio_idle peer_isolated peer_idle
# radio_row_dir KEY: the folder of the row "<version> <radio>".
radio_row_dir() { echo "$work/own-${1// /-}"; }
measure_radio_table() {
    local dialling=() rigctld_dir radio key dir pid
    local -A peer_pids peer_ports
    for radio in "${radios[@]}"; do
        for rigctld_dir in "${radio_dirs[@]}"; do
            key="$(rigctld_version "$rigctld_dir") $radio"
            dir=$(radio_row_dir "$key")
            bench_start_catsim "$radio" "$dir"
            claim_port
            bench_write_settings "$dir/panel.ini" "$claimed_port" "$poll_ms" "$radio" \
                "Model=${hamlib_model[$radio]}\nDevice=$dir/radio.pty\nRigctld=${rigctld_dir:+$rigctld_dir/rigctld}\n"
            echo "Tarvex ($key, its own rigctld): $radio_changes isolated changes, with the other rows..."
            "$BENCH_BUILD/tarvex_bench_dial" --control "$dir/control.sock" --isolated --changes "$radio_changes" \
                panel "$dir/panel.ini" >"$dir/isolated.txt" 2>"$dir/isolated.err" &
            dialling+=($!)
            radio_rows+=("$key")
        done
        [ -n "${flrig_xcvr[$radio]:-}" ] || continue
        dir="$work/flrig-$radio"
        flrig_setup "$dir" "$radio"
        start_flrig "$dir" --debug-level 4
        peer_pids[$radio]=$flrig_pid peer_ports[$radio]=$flrig_port
        echo "flrig (${flrig_xcvr[$radio]}): $radio_changes isolated changes, with the other rows..."
        "$BENCH_BUILD/tarvex_bench_dial" --control "$dir/control.sock" --isolated --changes "$radio_changes" \
            flrig "$dir/config/debug_log.txt" >"$dir/isolated.txt" 2>"$dir/isolated.err" &
        dialling+=($!)
    done
    for pid in "${dialling[@]}"; do wait "$pid" || true; done
    for radio in "${!peer_pids[@]}"; do
        stop_flrig "${peer_pids[$radio]}"
        peer_isolated[$radio]=$(cat "$work/flrig-$radio/isolated.txt")
        [ -n "${peer_isolated[$radio]}" ] || echo "flrig ($radio): $(tail -n 1 "$work/flrig-$radio/isolated.err")" >&2
    done
    for key in "${radio_rows[@]}"; do
        dir=$(radio_row_dir "$key")
        radio_isolated[$key]=$(cat "$dir/isolated.txt")
        [ -n "${radio_isolated[$key]}" ] || echo "Tarvex ($key): $(tail -n 1 "$dir/isolated.err")" >&2
        echo "Tarvex ($key, its own rigctld): idle for ${radio_idle_seconds}s..."
        radio_idle[$key]=$(idle_panel "$radio_idle_seconds" "$dir" "$dir/panel.ini" own)
    done
    # Without the debug log, which costs flrig CPU.
    for radio in "${!peer_pids[@]}"; do
        dir="$work/flrig-$radio"
        echo "flrig (${flrig_xcvr[$radio]}): idle for ${radio_idle_seconds}s..."
        start_flrig "$dir"
        wait_flrig_listening "${peer_ports[$radio]}"
        peer_idle[$radio]=$(measure_idle "$radio_idle_seconds" "$flrig_pid" "$dir")
        stop_flrig "$flrig_pid"
    done
}
$radio_table && measure_radio_table

radio_table() {
    echo "Per simulated radio and rigctld: the panel on the rigctld it starts itself on the radio's link (the"
    echo "rigctld of the row, its cache lowered by the panel), poll $poll_ms ms; flrig 1.4.7 on its own catsim as the"
    echo "same radio (FT-991A, TS-590SG, FTdx101D). flrig does not get past catsim's IC-7300 (it reads the address"
    echo "and sends nothing more): no flrig there, and the CAT budget is $fallback_budget commands/s. Elsewhere the budget"
    echo "is flrig's CAT load at idle on that radio in this run. The isolated dial over $radio_changes changes a row,"
    echo "the dial still for 2 to 4 s before each; the dials of all rows ran at once. Idle windows ${radio_idle_seconds} s"
    echo "after a ${warmup} s warm-up, one at a time with nothing else of the bench running. CPU in % of a core."
    echo
    radio_row() { printf '| %-7s | %-8s | %8s | %8s | %8s | %9s | %9s | %9s | %11s | %7s | %7s | %11s | %9s | %11s | %11s |\n' "$@"; }
    radio_row "rigctld" "radio" "iso p50" "iso p95" "iso max" "flrig p50" "flrig p95" "flrig max" "p95 / flrig" \
        "CAT/s" "budget" "CAT / budget" "panel CPU" "rigctld CPU" "never shown"
    radio_row "-------" "--------" "-------:" "-------:" "-------:" "--------:" "--------:" "--------:" "----------:" \
        "------:" "------:" "-----------:" "--------:" "----------:" "----------:"
    local key version radio values peer f cat budget
    for key in "${radio_rows[@]}"; do
        read -r version radio <<<"$key"
        values=()
        for summary in "${radio_isolated[$key]}" "${peer_isolated[$radio]:-}"; do
            for f in p50 p95 max; do
                values+=("$(latency_field "$summary" "$f")")
            done
        done
        cat=$(awk '{ print $3 }' <<<"${radio_idle[$key]}")
        budget=$fallback_budget
        [ -n "${flrig_xcvr[$radio]:-}" ] && budget=$(awk '{ print $3 }' <<<"${peer_idle[$radio]:-}")
        radio_row "$version" "$radio" "${values[0]:--}" "${values[1]:--}" "${values[2]:--}" "${values[3]:--}" \
            "${values[4]:--}" "${values[5]:--}" "$(ratio "${values[1]}" "${values[4]}")" "${cat:--}" "${budget:--}" \
            "$(ratio "$cat" "$budget")" "$(awk '{ print $1 }' <<<"${radio_idle[$key]}")" \
            "$(awk '{ print $4 }' <<<"${radio_idle[$key]}")" "$(latency_field "${radio_isolated[$key]}" missed)"
    done
}

# --- The table: one column per rigctld setup, flrig beside them, ratios to flrig.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "-"; else printf "%.2f", a / b }'; }
row() { printf '| %-30s | %9s | %9s | %9s | %9s | %-17s | %-28s |\n' "$@"; }
field() { awk -v i="$2" '{ print $i }' <<<"${idle[$1]:-}"; }
{
    echo "Measured $(date -u +%Y-%m-%dT%H:%MZ) on $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the"
    echo "end; poll interval $poll_ms ms; idle windows ${idle_seconds} s; latency over $changes changes of a moving dial (0 to 0.5 s apart)"
    echo "and $isolated isolated changes (the dial still for 2 to 4 s before each)."
    echo "(a) rigctld's default 500 ms cache, (b) cache off, (c) as (a) with a second client reading every second."
    $radio_table && echo "(b) and (c) are not measured with --rows."
    echo
    row "Measure" "(a)" "(b)" "(c)" "flrig" "ratio a / b / c" "target"
    row "------------------------------" "---------" "---------" "---------" "---------" "-----------------" "----------------------------"
    # latency_rows NAME SUMMARIES PEER P95-TARGET: p50, p95 and max of each setup's summary beside the peer's.
    latency_rows() {
        local name=$1 peer_summary=$3 p95_target=$4 f peer target s
        local -n summaries=$2
        for f in p50 p95 max; do
            peer=$(latency_field "$peer_summary" "$f")
            values=() ratios=()
            for s in a b c; do
                values+=("$(latency_field "${summaries[$s]:-}" "$f")")
                ratios+=("$(ratio "${values[-1]}" "$peer")")
            done
            target=""
            [ "$f" = p95 ] && target=$p95_target
            row "$name $f (ms)" "${values[@]}" "${peer:--}" "${ratios[0]} / ${ratios[1]} / ${ratios[2]}" "$target"
        done
    }
    latency_rows "isolated dial change" isolated_latency "$flrig_isolated" "<= 0.45 x flrig"
    latency_rows "moving dial to display" latency "$flrig_latency" ""
    for f in p50 p95 max; do
        peer=$(latency_field "$flrig_latency" "$f")
        value=$(latency_field "$through_flrig" "$f")
        row "through flrig, dial $f (ms)" "$value" "" "" "${peer:--}" "$(ratio "$value" "$peer")" ""
    done
    row "dial positions never shown" "$(sed -n 's/.*missed=\([0-9]*\).*/\1/p' <<<"${latency[a]}")" \
        "$(sed -n 's/.*missed=\([0-9]*\).*/\1/p' <<<"${latency[b]:-}")" \
        "$(sed -n 's/.*missed=\([0-9]*\).*/\1/p' <<<"${latency[c]:-}")" "-" "" "0"
    latency_rows "spinning dial lag" spin "$flrig_spin" "<= 0.25 x flrig"
    idle_row() {
        local name=$1 i=$2 peer=$3 target=$4
        row "$name" "$(field a "$i")" "$(field b "$i")" "$(field c "$i")" "${peer:--}" \
            "$(ratio "$(field a "$i")" "$peer") / $(ratio "$(field b "$i")" "$peer") / $(ratio "$(field c "$i")" "$peer")" "$target"
    }
    idle_row "CAT commands/s at idle" 3 "$flrig_cat" "<= flrig"
    idle_row "idle CPU (% of a core)" 1 "$flrig_cpu" "<= 0.2 %"
    idle_row "rigctld idle CPU (% of a core)" 4 "" ""
    idle_row "resident memory (MB)" 2 "$flrig_rss" "<= 45 MB"
    # link_field SETUP LINE NAME: a value of one line of the link tool's output.
    link_field() { sed -n "s/^$2 .*\b$3=\([0-9.]*\).*/\1/p" <<<"${link[$1]:-}"; }
    link_row() {
        row "$1" "$(link_field a "$2" "$3")" "$(link_field b "$2" "$3")" "$(link_field c "$2" "$3")" "-" "" "$4"
    }
    link_row "split at the radio, p95 (ms)" split p95 "<= 1500 ms"
    link_row "mode at the radio, p95 (ms)" mode p95 "<= 2500 ms"
    link_row "longest pause, power set (ms)" power pause_max "<= 600 ms"
    link_row "read-back after the set (ms)" power readback_max "<= 400 ms"
    row "start-up to first paint (ms)" "$startup_median" "" "" "-" "" "<= 300 ms (max $startup_max)"
    local_p95=$(latency_field "${latency[a]}" p95)
    net_row() { row "$1" "$2" "" "" "-" "" "$3"; }
    net_row "100 ms RTT: dial p95 (ms)" "$(latency_field "$net100" p95)" \
        "<= $(awk -v l="$local_p95" 'BEGIN { printf "%.1f", l + 150 }') (local + 150)"
    net_row "100 ms RTT: positions never shown" "$(latency_field "$net100" missed)" "0"
    net_row "100 ms RTT: power read-back (ms)" "$(sed -n 's/^power .*\breadback_max=\([0-9.]*\).*/\1/p' <<<"$link100")" "<= 600 ms (400 + 2 RTT)"
    net_row "300 ms RTT: dial p95 (ms)" "$(latency_field "$net300" p95)" ""
    net_row "300 ms RTT: link shown down" "$(latency_field "$net300" down)" "0"
    net_row "pulled cable: shown down after (ms)" "$(latency_field "$cable" down_max)" "<= 5000 (the request deadline)"
    net_row "pulled cable: up after release (ms)" "$(latency_field "$cable" up_max)" "<= 3000"
    net_row "pulled cable: error boxes" "$(latency_field "$cable" boxes)" "0"
    if [ -n "$peer_note" ]; then echo; echo "$peer_note"; fi

    echo
    if $radio_table; then
        radio_table
    else
        echo "Per rigctld, per simulated radio and per poll interval, rigctld with its default cache: the isolated dial"
        echo "over $row_changes changes a row (the p95 of so few is near their max), idle windows ${row_idle_seconds} s, the moving"
        echo "dial over $changes changes on the FT-991 only. The power command as each radio's operator sets it: EX048"
        echo "(the default) on the FT-991, PC on the TS-590SG and the FTDX101D; the IC-7300 has none the panel can"
        echo "send through rigctld (CI-V is binary), so its query goes out without waiting for an answer and fails."
        echo
        wide_row() { printf '| %-7s | %-8s | %9s | %10s | %10s | %10s | %12s | %12s | %12s | %20s | %13s | %11s |\n' "$@"; }
        wide_row "rigctld" "radio" "poll (ms)" "moving p50" "moving p95" "moving max" "isolated p50" "isolated p95" \
            "isolated max" "isolated p95 / flrig" "CAT/s at idle" "never shown"
        wide_row "-------" "--------" "--------:" "---------:" "---------:" "---------:" "-----------:" "-----------:" \
            "-----------:" "-------------------:" "------------:" "----------:"
        flrig_isolated_p95=$(latency_field "$flrig_isolated" p95)
        for key in "${rows[@]}"; do
            read -r version radio poll <<<"$key"
            moving=${row_moving[$key]:-} still=${row_isolated[$key]}
            moving_missed=$(latency_field "$moving" missed) still_missed=$(latency_field "$still" missed)
            values=()
            for summary in "$moving" "$still"; do
                for f in p50 p95 max; do
                    value=$(latency_field "$summary" "$f")
                    values+=("${value:--}")
                done
            done
            wide_row "$version" "$radio" "$poll" "${values[@]}" "$(ratio "${values[4]/#-/}" "$flrig_isolated_p95")" \
                "$(awk '{ print $3 }' <<<"${row_idle[$key]}")" "$((${moving_missed:-0} + ${still_missed:-0}))"
        done
        echo
        neighbour_table
    fi
} | tee "$BENCH_BUILD/results.md"
