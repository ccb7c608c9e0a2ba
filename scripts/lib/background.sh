# shellcheck shell=bash
# Long jobs that run beside the steps of a script at the lowest CPU priority, so that they take only the time
# the foreground leaves idle: most tests wait on radios, timers and sockets. Sourced by scripts/test.sh.
#   start_background NAME COMMAND...  runs COMMAND at nice 19 in a process group of its own (the same session,
#                                     so that the kernel weighs its priority against the foreground's), with
#                                     its output in a log
#   await_background NAME             waits for it at normal priority, shows its log, returns its status
# Jobs still running when the script exits are stopped.

background_logs=$(mktemp -d)
declare -A background_jobs=()

stop_background_jobs() {
    local pid
    for pid in "${background_jobs[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
    rm -rf "$background_logs"
}
trap stop_background_jobs EXIT

start_background() {
    local name=$1
    shift
    # Job control gives the job a process group, through which its whole tree can be raised or stopped. Such
    # a job would be stopped if it read a terminal: it reads nothing.
    set -m
    nice -n 19 "$@" </dev/null >"$background_logs/$name.log" 2>&1 &
    background_jobs[$name]=$!
    set +m
    echo "Started in the background at low priority: $name"
}

await_background() {
    local name=$1
    local pid=${background_jobs[$name]}
    local status=0
    # The script waits for the job now, so it yields to nothing of ours any more. Raising a priority needs root
    # (or CAP_SYS_NICE); without it the job goes on at nice 19, which only matters on a busy machine.
    if kill -0 -- "-$pid" 2>/dev/null && ! renice -n 0 -g "$pid" >/dev/null 2>&1; then
        echo "$name goes on at low priority: raising it back is not allowed here" >&2
    fi
    wait "$pid" || status=$?
    unset "background_jobs[$name]"
    echo "== $name (ran in the background)"
    cat "$background_logs/$name.log"
    [ "$status" -eq 0 ] || echo "$name failed with status $status" >&2
    return "$status"
}
