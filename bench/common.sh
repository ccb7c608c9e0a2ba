# Shell helpers shared by scripts/bench.sh and scripts/soak.sh (sourced, not run).

source scripts/lib/virtual-display.sh
source scripts/lib/free-port.sh

BENCH_BUILD=${BENCH_BUILD:-build-bench}
BENCH_PIDS=()

# Stops what this script started, newest first, by process id.
bench_cleanup() {
    local i
    for ((i = ${#BENCH_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${BENCH_PIDS[i]}" 2>/dev/null || true
    done
    for pid in "${BENCH_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    BENCH_PIDS=()
}

# The panel and flrig are measured as real windows: on a display of the bench's own when there is none.
# bench_cleanup stops it.
bench_need_display() {
    if [ -z "${DISPLAY:-}" ]; then
        start_virtual_display 1280x1024
        BENCH_PIDS+=("$VIRTUAL_DISPLAY_PID")
    fi
}

# Configures the optimised build once and builds the given targets.
bench_build() {
    if [ ! -f "$BENCH_BUILD/CMakeCache.txt" ]; then
        cmake -S bench -B "$BENCH_BUILD" >/dev/null
    fi
    cmake --build "$BENCH_BUILD" --target "$@" -j2 >"$BENCH_BUILD.log" 2>&1 || {
        tail -n 30 "$BENCH_BUILD.log"
        return 1
    }
}

# bench_start_radio [--radio NAME] [--rigctld-dir FOLDER] [--defaults] DIR PORT [RIGCTLD OPTION...]: catsim
# (an FT-991 unless NAME says another of its radios) behind rigctld on PORT, the rigctld in FOLDER or else
# PATH's, with --defaults at the model's own timeout, retries and cache; control socket, pty link and trace in
# DIR. Sets BENCH_RADIO_PID, the launcher's process id.
bench_start_radio() {
    local radio=ft991 rigctld_dir="" defaults=()
    while [ $# -gt 0 ]; do
        case $1 in
        --radio) radio=$2; shift ;;
        --rigctld-dir) rigctld_dir=$2; shift ;;
        --defaults) defaults=(--defaults) ;;
        *) break ;;
        esac
        shift
    done
    local dir=$1 port=$2
    shift 2
    mkdir -p "$dir"
    # The launcher runs the first rigctld on its PATH.
    PATH=${rigctld_dir:+$rigctld_dir:}$PATH "$BENCH_BUILD/program/tools/tarvex-simradio" --radio "$radio" \
        --port "$port" --dir "$dir" "${defaults[@]}" ${1:+--} "$@" >"$dir/launcher.out" 2>&1 &
    BENCH_RADIO_PID=$!
    BENCH_PIDS+=("$BENCH_RADIO_PID")
    for _ in $(seq 100); do
        grep -q '^ready' "$dir/launcher.out" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "the simulated radio did not start:" >&2
    cat "$dir/launcher.out" >&2
    return 1
}

# bench_start_catsim RADIO DIR: catsim as RADIO alone, its pty link, control socket and trace in DIR, for a
# program that opens the link itself (flrig, or the panel's own rigctld).
bench_start_catsim() {
    mkdir -p "$2"
    "$BENCH_BUILD/program/tools/catsim" --radio "$1" --link "$2/radio.pty" --control "$2/control.sock" \
        --trace "$2/trace.log" >"$2/catsim.out" 2>&1 &
    BENCH_PIDS+=($!)
    for _ in $(seq 50); do [ -S "$2/control.sock" ] && return 0; sleep 0.1; done
    echo "catsim ($1) did not start:" >&2
    cat "$2/catsim.out" >&2
    return 1
}

# bench_stop_radio: stops the radio bench_start_radio started last.
bench_stop_radio() {
    kill "$BENCH_RADIO_PID"
    wait "$BENCH_RADIO_PID" 2>/dev/null || true
}

# bench_write_settings FILE PORT [POLL_MS [RADIO [RIGLINK_LINES]]]: a settings file pointing the panel at
# rigctld on PORT, polling every POLL_MS (140, the panel's default, when not given), with the power command an
# operator of catsim's RADIO sets: the defaults for the FT-991 (when not given), PC for the TS-590SG and the FTDX101D (which refuse
# EX048), and rigctld's own power control for the IC-7300, whose CAT is binary, as the rig setup gives an
# Icom. RIGLINK_LINES ("Key=value\n"...) go to the RigLink section too.
bench_write_settings() {
    local power=""
    case ${4:-ft991} in
    ts590sg | ftdx101d) power='[PowerCMD]\nSetHeader=PC\nGetHeader=PC\nTerminator=;\nStrLen=6\n' ;;
    ic7300) power='[PowerCMD]\nMode=server\n' ;;
    esac
    printf '[RigLink]\nServer=rigctld\nHost=127.0.0.1\nPort=%s\nPollMs=%s\n%b%b' "$2" "${3:-140}" "${5:-}" "$power" \
        >"$1"
}

# CPU time of a process so far, in clock ticks (user + system).
bench_cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null
}

# Resident memory of a process, in kB.
bench_rss_kb() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null
}

# CAT commands catsim has received so far.
bench_cat_commands() {
    wc -l <"$1/trace.log"
}

# bench_second_client PORT: another rigctld client reading the frequency every second, as a logger does.
# Sets BENCH_CLIENT_PID.
bench_second_client() {
    (
        exec 3<>"/dev/tcp/127.0.0.1/$1"
        while echo "+f" >&3; do
            while read -r -t 5 line <&3 && [ "${line#RPRT}" = "$line" ]; do :; done
            sleep 1
        done
    ) &
    BENCH_CLIENT_PID=$!
    BENCH_PIDS+=("$BENCH_CLIENT_PID")
}
