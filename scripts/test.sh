#!/usr/bin/env bash
# Runs every test: sets up what is missing, builds with warnings as errors, runs the unit, UI,
# integration and fault-injection tests, then builds and runs them all again with AddressSanitizer and
# UBSan, fuzzes every fuzz target briefly, and runs the Windows suite under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh $(cat scripts/packages.txt)

# Some tests open real windows; give them a display when there is none.
run() { if [ -z "${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; else "$@"; fi; }

run cmake --workflow --preset default
run cmake --workflow --preset sanitize

# A short run of every fuzz target (libFuzzer, ASan+UBSan); longer runs: scripts/fuzz.sh SECONDS.
scripts/fuzz.sh 15

# The rig link's COM client and the toolkit-free layers, cross-built with mingw-w64, under Wine.
scripts/test-windows.sh
echo "All tests passed."
