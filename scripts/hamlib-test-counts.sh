#!/usr/bin/env bash
# hamlib-test-counts.sh REPORT... — from CTest's JUnit reports, how many of the tests registered for each
# Hamlib release ran and how many passed.
set -euo pipefail
[ $# -gt 0 ] || {
    echo "usage: hamlib-test-counts.sh REPORT..." >&2
    exit 1
}
for report in "$@"; do
    [ -f "$report" ] || {
        echo "hamlib-test-counts.sh: no test report $report" >&2
        exit 1
    }
done
# One <testcase ...> element per test; its name ends in /hamlib-<version> and its status says how it went.
awk '
    /<testcase / {
        if (!match($0, /name="[^"]*\/hamlib-[0-9.]+"/)) next
        name = substr($0, RSTART, RLENGTH)
        sub(/.*\/hamlib-/, "", name)
        sub(/"$/, "", name)
        ran[name]++
        if ($0 ~ /status="run"/) passed[name]++
    }
    END {
        for (version in ran)
            printf "Hamlib %s: %d tests ran, %d passed\n", version, ran[version], passed[version]
    }' "$@" | sort
