#!/usr/bin/env bash
# The clock's instructions per tick, counted by callgrind: the clock runs
# under valgrind on a private X server with the sample skin Ember; once it
# shows, the counters are zeroed, N ticks later (default 30) dumped, and the
# user-space instructions of those seconds divided by N are printed. The count
# does not depend on how busy the machine is, so CI prints it on every run;
# nothing is judged.
#   bench/ticks.sh [--ticks N]
# BUILD_DIR names the build folder (build/ otherwise). Needs valgrind, Xvfb,
# openbox, xdotool.
set -u
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD_DIR:-$repo/build}" 2>/dev/null && pwd) || {
    echo "ticks: no build folder ${BUILD_DIR:-$repo/build}" >&2
    exit 2
}
ticks=30
if [ "${1:-}" = --ticks ] && [[ "${2:-}" =~ ^[1-9][0-9]*$ ]]; then
    ticks=$2
elif [ $# -gt 0 ]; then
    echo "usage: bench/ticks.sh [--ticks N]" >&2
    exit 2
fi
clock=$build/bin/Dialmere
if [ -z "${DM_TICKS_SESSION:-}" ]; then
    for tool in valgrind callgrind_control Xvfb openbox xdotool; do
        command -v "$tool" >/dev/null || {
            echo "ticks: $tool is missing" >&2
            exit 2
        }
    done
    [ -x "$clock" ] || {
        echo "ticks: $clock is not built" >&2
        exit 2
    }
    DM_TICKS_SESSION=1 exec "$repo/tests/system/xsession.sh" "$0" --ticks "$ticks"
fi

work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# A store and key socket of its own, the runtime folder on tmpfs as a desktop
# has it, and the X connection without shared memory, as in the side by side.
export XDG_CONFIG_HOME=$work/config QT_XCB_NO_MITSHM=1
XDG_RUNTIME_DIR=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
export XDG_RUNTIME_DIR
chmod 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/Dialmere"
printf '[Skin]\nType=dm\nDir=%s\nName=ember.ini\n' "$repo/skins/ember/" \
    >"$XDG_CONFIG_HOME/Dialmere/Dialmere.ini"

valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$clock" >"$work/log" 2>&1 &
pid=$!
if [ -z "$(timeout 120 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n1)" ]; then
    echo "ticks: the clock did not show under valgrind" >&2
    cat "$work/log" >&2
    exit 1
fi
# Once every digit has been drawn once (the glyph cache is warm, as in any
# minute after the first), the counting starts.
sleep 12
callgrind_control -z "$pid" >/dev/null 2>&1
t0=$(date +%s.%N)
sleep "$ticks"
callgrind_control -d "$pid" >/dev/null 2>&1
t1=$(date +%s.%N)
dump=$(ls "$work"/cg.out.* 2>/dev/null | head -n1)
total=$(awk '/^(summary|totals):/ { print $2; exit }' "$dump" 2>/dev/null)
[ -n "${TICKS_KEEP:-}" ] && cp "$dump" "$TICKS_KEEP"
rm -rf "$XDG_RUNTIME_DIR"
if [ -z "$total" ]; then
    echo "ticks: callgrind gave no count" >&2
    exit 1
fi
awk -v n="$total" -v a="$t0" -v b="$t1" 'BEGIN {
    s = b - a
    printf "instructions per tick (callgrind, %.1f s, one tick a second): %d\n", s, n / s }'
