#!/usr/bin/env bash
# run.sh [--xvfb] — sets up what is missing, builds the panel and opens it.
#
# When nothing answers at the rigctld address of the settings file ([RigLink] Host and Port, else
# 127.0.0.1:4532), no Model is set for a rigctld of the panel's own, and that address is on this machine, a
# simulated radio is started behind a real rigctld there for the session; it stops when the panel closes.
#   --xvfb  run the panel on a virtual display (for machines without one; nothing is visible)
set -euo pipefail
cd "$(dirname "$0")/.."

use_xvfb=false
case "${1:-}" in
    "") ;;
    --xvfb) use_xvfb=true ;;
    -h | --help) sed -n '2,8s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "usage: scripts/run.sh [--xvfb]" >&2; exit 2 ;;
esac

if ! $use_xvfb && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: there is no display (DISPLAY is not set), so the panel cannot be shown." >&2
    echo "        Run it from a desktop session, or use 'scripts/run.sh --xvfb' for a virtual display." >&2
    exit 1
fi

scripts/ensure-packages.sh $(cat scripts/packages.txt)
cmake --preset default
cmake --build --preset default --target tarvex tarvex-simradio

# The settings file the panel will use: beside the program when it is already there (a portable copy), else
# in the user's configuration directory.
settings_file=build/RuzUzivezi.ini
if [ ! -f "$settings_file" ]; then
    settings_file="${XDG_CONFIG_HOME:-$HOME/.config}/tarvex/RuzUzivezi.ini"
fi

# Value of a key in [RigLink], keys and section compared case-insensitively as the panel does.
rig_link_value() {
    [ -f "$settings_file" ] || return 0
    awk -v key="$1" '
        /^[ \t]*\[/ { section = tolower($0); gsub(/[ \t\r\[\]]/, "", section); next }
        section == "riglink" && index($0, "=") {
            name = tolower(substr($0, 1, index($0, "=") - 1)); gsub(/[ \t]/, "", name)
            if (name == tolower(key)) { value = substr($0, index($0, "=") + 1); gsub(/^[ \t]+|[ \t\r]+$/, "", value) }
        }
        END { if (value != "") print value }' "$settings_file"
}
server=$(rig_link_value Server); server=${server:-rigctld}
host=$(rig_link_value Host); host=${host:-127.0.0.1}
port=$(rig_link_value Port); port=${port:-4532}
model=$(rig_link_value Model); model=${model:-0}

answers() { timeout 2 bash -c 'exec 3<>"/dev/tcp/$1/$2"' _ "$host" "$port" 2>/dev/null; }

simulator=
sim_dir=
stop_simulator() {
    [ -n "$simulator" ] && { kill "$simulator" 2>/dev/null; wait "$simulator" 2>/dev/null; }
    [ -n "$sim_dir" ] && rm -rf "$sim_dir"
    return 0
}
trap stop_simulator EXIT

# With a Model set the panel runs its own rigctld for the radio, and nothing needs starting here.
if [ "$server" = rigctld ] && [ "$model" = 0 ] && ! answers; then
    case "$host" in
    127.* | localhost | ::1)
        if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
            echo "run.sh: the rigctld port '$port' in $settings_file is not a port number." >&2
            exit 1
        fi
        echo "Nothing answers at $host:$port: starting a simulated radio (catsim) behind rigctld there for this session."
        sim_dir=$(mktemp -d /tmp/tarvex-simradio.XXXXXX)
        build/tools/tarvex-simradio --port "$port" --dir "$sim_dir" >"$sim_dir/launcher.log" 2>&1 &
        simulator=$!
        for _ in $(seq 100); do
            grep -q '^ready ' "$sim_dir/launcher.log" && break
            kill -0 "$simulator" 2>/dev/null || break
            sleep 0.1
        done
        if ! grep -q '^ready ' "$sim_dir/launcher.log"; then
            echo "run.sh: the simulated radio did not start:" >&2
            cat "$sim_dir/launcher.log" >&2
            exit 1
        fi
        ;;
    *)
        echo "Nothing answers at $host:$port; the panel will say so. Start rigctld there, or change [RigLink] in $settings_file."
        ;;
    esac
fi

if $use_xvfb; then
    source scripts/lib/virtual-display.sh
    start_virtual_display 1280x1024
    trap 'stop_simulator; kill "$VIRTUAL_DISPLAY_PID"' EXIT
fi
build/tarvex
