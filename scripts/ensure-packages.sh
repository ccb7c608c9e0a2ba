#!/usr/bin/env bash
# ensure-packages.sh PACKAGE... — installs the Debian packages that are missing, and nothing else.
set -euo pipefail

missing=()
for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || true
    [[ $status == *"install ok installed"* ]] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

# Another apt-get or dpkg (a daily update timer, a second build) may hold the package manager's locks. apt
# waits for dpkg's lock itself when told to (DPkg::Lock::Timeout), but not for the package lists' lock that
# "update" takes, so a command refused for a lock is tried again until the bound has passed.
lock_wait_seconds=600
apt_get() {
    local deadline=$((SECONDS + lock_wait_seconds)) errors
    errors=$(mktemp)
    until "${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" "$@" 2>"$errors"; do
        if ! grep -q 'Could not get lock' "$errors" || [ "$SECONDS" -ge "$deadline" ]; then
            cat "$errors" >&2
            rm -f "$errors"
            return 1
        fi
        echo "ensure-packages.sh: waiting for another package manager to let go of its lock ($(grep -m1 -o 'held by .*' "$errors" || echo 'a lock file'))" >&2
        sleep 5
    done
    rm -f "$errors"
}
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
