# shellcheck shell=bash
# Sourced by the scripts that show windows on an X display of their own.

# start_virtual_display WIDTHxHEIGHT: starts Xvfb on a display number the server picks and reports itself
# once it is ready (-displayfd), so that scripts running side by side never race for a number; exports
# DISPLAY and sets VIRTUAL_DISPLAY_PID. The caller stops it.
start_virtual_display() {
    local size=$1 ready number
    ready=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$ready" >/dev/null 2>&1 </dev/null &
    VIRTUAL_DISPLAY_PID=$!
    for _ in $(seq 100); do
        [ -s "$ready" ] && break
        kill -0 "$VIRTUAL_DISPLAY_PID" 2>/dev/null || break
        sleep 0.1
    done
    number=$(head -n 1 "$ready")
    rm -f "$ready"
    if [ -z "$number" ]; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$number"
}
