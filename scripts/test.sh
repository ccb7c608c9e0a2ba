#!/usr/bin/env bash
# Runs every test: sets up what is missing, builds with warnings as errors, runs the unit, UI and
# integration tests, then builds and runs them all again with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh $(cat scripts/packages.txt)

# Some tests open real windows; give them a display when there is none.
run() { if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; else "$@"; fi; }

run cmake --workflow --preset default
run cmake --workflow --preset sanitize

if [ -x scripts/test-windows.sh ]; then
    scripts/test-windows.sh
fi
echo "All tests passed."
