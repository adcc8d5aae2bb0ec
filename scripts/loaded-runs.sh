#!/usr/bin/env bash
# Runs the whole suite several times in a row while another load keeps every
# core busy (stress-ng), the way a user's busy machine would: a test that
# passes only when the machine is idle hides a race. Each run is the plain
# build's suite and then the sanitizer build's, both built beforehand
# (scripts/test.sh; .ci/run asan). Stops at the first red run unless
# KEEP_GOING=1. Prints a line per run and, for a red one, the failed tests.
#   scripts/loaded-runs.sh [runs=5] [build dirs... (default: build build-asan)]
set -eu
cd "$(dirname "$0")/.."
runs=${1:-5}
shift || true
[ $# -eq 0 ] && set -- build build-asan
for dir in "$@"; do
    [ -f "$dir/CTestTestfile.cmake" ] || {
        echo "loaded-runs: $dir is not built" >&2
        exit 2
    }
done
command -v stress-ng >/dev/null || {
    echo "loaded-runs: stress-ng is needed (apt-get install stress-ng)" >&2
    exit 2
}
logs=${LOG_DIR:-loaded-runs}
mkdir -p "$logs"
stress-ng --cpu "$(nproc)" --timeout 0 --quiet &
load=$!
trap 'kill $load 2>/dev/null; wait $load 2>/dev/null || true' EXIT

green=0
for run in $(seq "$runs"); do
    ok=1
    for dir in "$@"; do
        log=$logs/run$run-$(basename "$dir").log
        started=$SECONDS
        if (cd "$dir" && ctest --output-on-failure -j"$(nproc)") >"$log" 2>&1; then
            echo "run $run, $dir: green in $((SECONDS - started)) s ($(uptime | sed 's/.*average: //'))"
        else
            ok=0
            echo "run $run, $dir: RED in $((SECONDS - started)) s; failed:"
            sed -n '/The following tests FAILED/,$p' "$log" | grep -E '^\s+[0-9]+ - ' || true
        fi
    done
    if [ $ok -eq 1 ]; then
        green=$((green + 1))
    elif [ "${KEEP_GOING:-0}" != 1 ]; then
        break
    fi
done
echo "loaded-runs: $green of $runs runs green (logs in $logs/)"
[ "$green" -eq "$runs" ]
