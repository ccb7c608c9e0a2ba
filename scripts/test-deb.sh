#!/usr/bin/env bash
# test-deb.sh — installs dist/tarvex_<version>_amd64.deb with apt, starts /usr/bin/tarvex on X displays of its
# own at 100 %, 125 %, 150 % and 200 % (Xft.dpi) against rigctld's dummy rig, checks the window's size and
# place and where its settings are read from, and removes the package again. Build the package first with
# scripts/package-deb.sh. Needs root or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh xvfb x11-utils x11-xserver-utils libhamlib-utils
package=$(ls dist/tarvex_*_amd64.deb | tail -n 1)
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

work=$(mktemp -d /tmp/tarvex-deb-test.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "test-deb.sh: $*" >&2; exit 1; }

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$package" >/dev/null
[ -x /usr/bin/tarvex ] || fail "/usr/bin/tarvex is not installed"
man -w tarvex >/dev/null || fail "no manual page tarvex(1)"

source scripts/lib/free-port.sh
source scripts/lib/virtual-display.sh
port=$(free_port)
rigctld -m 1 -T 127.0.0.1 -t "$port" >"$work/rigctld.log" 2>&1 &
pids+=($!)

for scale in 96:1 120:1.25 144:1.5 192:2; do
    dpi=${scale%%:*}
    factor=${scale##*:}
    start_virtual_display 1600x1200
    xvfb=$VIRTUAL_DISPLAY_PID
    pids+=("$xvfb")
    echo "Xft.dpi: $dpi" | xrdb -nocpp -merge -

    # A user whose settings (in the config folder, as for any installed copy) put the panel at 500, 200.
    home="$work/home-$dpi"
    mkdir -p "$home/.config/tarvex"
    printf '[Position]\nLeft=500\nTop=200\n[RigLink]\nServer=rigctld\nHost=127.0.0.1\nPort=%s\n' "$port" \
        >"$home/.config/tarvex/RuzUzivezi.ini"
    (cd / && exec env -u XDG_CONFIG_HOME -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR HOME="$home" \
        DBUS_SESSION_BUS_ADDRESS=disabled: /usr/bin/tarvex) >"$work/tarvex-$dpi.log" 2>&1 &
    panel=$!
    pids+=("$panel")

    # The panel's window, once shown: Qt names a hidden 1x1 window of the program after it too.
    geometry=
    for _ in $(seq 100); do
        for id in $(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Tarvex": .*/\1/p'); do
            [[ $(xwininfo -id "$id" 2>/dev/null) == *"Map State: IsViewable"* ]] || continue
            geometry=$(xwininfo -root -tree 2>/dev/null |
                sed -n "s/^ *$id \"Tarvex\": (.*)  \([0-9]*x[0-9]*+[0-9]*+[0-9]*\) .*/\1/p")
        done
        [ -n "$geometry" ] && break
        sleep 0.1
    done
    expected="$(awk -v f="$factor" 'function r(x) { return int(x + 0.5) } BEGIN { printf "%dx%d+500+200", r(287 * f), r(79 * f) }')"
    echo "Xft.dpi $dpi: window $geometry (expected $expected)"
    [ "$geometry" = "$expected" ] || { cat "$work/tarvex-$dpi.log" >&2; fail "wrong window at Xft.dpi $dpi"; }
    [ ! -e /usr/bin/RuzUzivezi.ini ] || fail "a settings file appeared beside /usr/bin/tarvex"

    kill "$panel" "$xvfb"
    wait "$panel" "$xvfb" 2>/dev/null || true
done

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq tarvex >/dev/null
[ ! -e /usr/bin/tarvex ] || fail "/usr/bin/tarvex is still there after removal"
if [[ $(dpkg-query -W -f='${Status}' tarvex 2>/dev/null) == *installed* ]]; then fail "tarvex is still installed"; fi
echo "The package installs, runs from /usr/bin at every scale and is removed cleanly."
