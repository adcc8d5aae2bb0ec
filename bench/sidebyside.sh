#!/usr/bin/env bash
# Runs Dialmere, `xclock -digital -update 1` and the bare Qt window (dm_anchor)
# side by side on a private X server with openbox, and prints the figures of
# bench/README.md as a Markdown table, with Dialmere's ratios to the other two.
#   bench/sidebyside.sh [--smoke] [--seconds N] [--runs N]
# --seconds: how long the idle and hide figures are taken (default 60);
# --runs: how many interleaved starts give the start-up median (default 7);
# --smoke: a few seconds of everything, to show the script works; its
# figures mean nothing and nothing is asserted of them.
# SIDEBYSIDE_KEEP=1 keeps the logs (damage, strace) for a look.
# BUILD_DIR names the build folder (build/ otherwise; a Release build with
# -DDIALMERE_BENCH=ON). Needs xclock (x11-apps), strace, xdotool, Xvfb, openbox.
set -u
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD_DIR:-$repo/build}" 2>/dev/null && pwd) || {
    echo "sidebyside: no build folder ${BUILD_DIR:-$repo/build}" >&2
    exit 2
}
args=("$@")
seconds=60
runs=7
smoke=0
while [ $# -gt 0 ]; do
    case "$1" in
    --smoke) smoke=1; seconds=3; runs=1; shift ;;
    --seconds | --runs)
        if ! [[ "${2:-}" =~ ^[1-9][0-9]*$ ]]; then
            echo "sidebyside: $1 wants a whole number" >&2
            exit 2
        fi
        [ "$1" = --seconds ] && seconds=$2 || runs=$2
        shift 2 ;;
    *)
        echo "usage: bench/sidebyside.sh [--smoke] [--seconds N] [--runs N]" >&2
        exit 2 ;;
    esac
done

clock=$build/bin/Dialmere
anchor=$build/bench-bin/dm_anchor
xwatch=$build/bench-bin/dm_xwatch
makeskin=$build/bench-bin/dm_makeskin

if [ -z "${DM_SIDEBYSIDE_SESSION:-}" ]; then
    for tool in xclock strace xdotool Xvfb openbox; do
        command -v "$tool" >/dev/null || {
            echo "sidebyside: $tool is missing (see bench/README.md)" >&2
            exit 2
        }
    done
    for bin in "$clock" "$build/bin/modules/DMSkinLoad" "$anchor" "$xwatch" "$makeskin"; do
        [ -x "$bin" ] || {
            echo "sidebyside: $bin is not built (configure with -DDIALMERE_BENCH=ON)" >&2
            exit 2
        }
    done
    DM_SIDEBYSIDE_SESSION=1 exec "$repo/tests/system/xsession.sh" "$0" "${args[@]}"
fi

work=$(mktemp -d)
started=()
cleanup() {
    local p
    for p in "${started[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    if [ -n "${SIDEBYSIDE_KEEP:-}" ]; then
        echo "sidebyside: logs kept in $work" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

# The clock gets a store and a key socket of its own.
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/Dialmere" && mkdir -m 700 "$XDG_RUNTIME_DIR"
store=$XDG_CONFIG_HOME/Dialmere/Dialmere.ini
skin_dir=$repo/skins/ember/

# write_store DIR NAME: a store naming that skin (an empty DIR: none).
write_store() {
    printf '[Skin]\nType=dm\nDir=%s\nName=%s\n' "$1" "$2" >"$store.new" && mv "$store.new" "$store"
}

say() { echo "sidebyside: $*" >&2; }
# A part that gave no figure: said at once, and the script fails at its end.
status=0
problem() {
    say "$*"
    status=1
}

# --- /proc readings --------------------------------------------------------
# CPU time of all threads in ms (the scheduler's own sum, not 10 ms ticks).
cpu_ms() {
    cat /proc/"$1"/task/*/sched 2>/dev/null | awk '/se.sum_exec_runtime/ { s += $3 } END { printf "%.3f", s }'
}
# Context switches of all threads: each is a wake-up of a sleeping thread
# (voluntary) or a preemption (involuntary).
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'
}
# "RSS private" in MB.
memory() {
    awk '/^Rss:/ { r = $2 } /^Private_(Clean|Dirty):/ { p += $2 }
         END { printf "%.1f %.1f", r / 1024, p / 1024 }' /proc/"$1"/smaps_rollup
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# percentile P: the nearest-rank percentile of numbers on stdin.
percentile() { sort -g | awk -v p="$1" '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit } i = int(NR * p / 100 + 0.999999); if (i < 1) i = 1; print v[i] }'; }

# window_of PID: the visible top-level window of a started program.
window_of() {
    timeout 30 xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -n1
}

# Lateness in ms of each caption change after its whole second, from a damage
# log: the last drawing of the burst that starts a second (drawings within
# 50 ms of its first one), measured from that second's start. The first and
# the last second of the log are cut short by the watch: left out.
lateness() {
    awk '{ s = int($1); if (!(s in first)) { first[s] = $1; last[s] = $1 }
           else if ($1 - first[s] < 0.05) last[s] = $1
           if (NR == 1 || s < lo) lo = s; if (s > hi) hi = s }
         END { for (s in last) if (s != lo && s != hi) printf "%.2f\n", (last[s] - s) * 1000 }' "$1"
}

# Drawings per s in a damage log of SECONDS: bursts of rectangles (one
# repaint, clipped by the shape into many) less than 10 ms apart count once.
# The first burst is the whole window, which a new damage watch reports.
drawings() {
    awk -v t="$2" 'NR == 1 || $1 - prev > 0.01 { n++ } { prev = $1 }
        END { printf "%.2f", (n > 0 ? n - 1 : 0) / t }' "$1"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }

rows=()
row() { rows+=("| $1 | $2 | $3 | $4 | $(ratio "$5" "$6") | $(ratio "$5" "$7") |"); }

# --- side by side: memory, idle CPU, wake-ups, caption lateness -------------
write_store "$skin_dir" ember.ini
"$clock" >/dev/null 2>&1 &
clock_pid=$!
# Apart, so that none draws over another.
xclock -digital -update 1 -geometry +320+100 >/dev/null 2>&1 &
xclock_pid=$!
"$anchor" >/dev/null 2>&1 &
anchor_pid=$!
started+=("$clock_pid" "$xclock_pid" "$anchor_pid")
t_start=$(date +%s.%N)
clock_win=$(window_of "$clock_pid")
xclock_win=$(timeout 30 xdotool search --sync --onlyvisible --classname xclock 2>/dev/null | head -n1)
anchor_win=$(window_of "$anchor_pid")
[ -n "$anchor_win" ] && xdotool windowmove "$anchor_win" 640 100
if [ -z "$clock_win" ] || [ -z "$xclock_win" ] || [ -z "$anchor_win" ]; then
    problem "a window did not show (Dialmere '$clock_win', xclock '$xclock_win', anchor '$anchor_win')"
    exit 1
fi
names=(clock xclock anchor)
pids=("$clock_pid" "$xclock_pid" "$anchor_pid")
wins=("$clock_win" "$xclock_win" "$anchor_win")

# Memory 10 s after the start (less in the smoke run).
settle=10
[ "$smoke" = 1 ] && settle=2
sleep "$(awk -v s="$t_start" -v d="$settle" -v n="$(date +%s.%N)" 'BEGIN { w = s + d - n; print (w > 0 ? w : 0) }')"
declare -A rss priv
for i in 0 1 2; do
    read -r rss[$i] priv[$i] < <(memory "${pids[$i]}")
done

# idle PIDS... over the given seconds, in windows of a fifth of it: the
# median rate of the windows, CPU in ms per s and wake-ups per s, one
# "cpu wakeups" line per program.
idle() {
    local total=$1 win parts=5 k p
    shift
    win=$(awk -v t="$total" -v n=$parts 'BEGIN { printf "%.3f", t / n }')
    local -A c0 w0 cpu wak
    for p in "$@"; do c0[$p]=$(cpu_ms "$p"); w0[$p]=$(switches "$p"); done
    for ((k = 0; k < parts; k++)); do
        sleep "$win"
        for p in "$@"; do
            local c w
            c=$(cpu_ms "$p")
            w=$(switches "$p")
            cpu[$p]+="$(awk -v a="${c0[$p]}" -v b="$c" -v t="$win" 'BEGIN { printf "%.3f", (b - a) / t }') "
            wak[$p]+="$(awk -v a="${w0[$p]}" -v b="$w" -v t="$win" 'BEGIN { printf "%.2f", (b - a) / t }') "
            c0[$p]=$c
            w0[$p]=$w
        done
    done
    for p in "$@"; do
        echo "$(tr ' ' '\n' <<<"${cpu[$p]}" | grep . | median) $(tr ' ' '\n' <<<"${wak[$p]}" | grep . | median)"
    done
}

say "idle side by side for ${seconds} s"
watchers=()
for i in 0 1 2; do
    "$xwatch" damage "${wins[$i]}" "$seconds" >"$work/damage.${names[$i]}" &
    watchers+=($!)
done
mapfile -t idle_lines < <(idle "$seconds" "${pids[@]}")
wait "${watchers[@]}"
declare -A cpu wak p50 p99 draws
for i in 0 1 2; do
    read -r cpu[$i] wak[$i] <<<"${idle_lines[$i]}"
    p50[$i]=$(lateness "$work/damage.${names[$i]}" | percentile 50)
    p99[$i]=$(lateness "$work/damage.${names[$i]}" | percentile 99)
    draws[$i]=$(drawings "$work/damage.${names[$i]}" "$seconds")
done
row "caption change after the whole second, p50 (ms)" "${p50[0]}" "${p50[1]}" "${p50[2]} (not aligned)" "${p50[0]}" "${p50[1]}" -
row "caption change after the whole second, p99 (ms)" "${p99[0]}" "${p99[1]}" "${p99[2]} (not aligned)" "${p99[0]}" "${p99[1]}" -
row "drawings per s (X damage)" "${draws[0]}" "${draws[1]}" "${draws[2]}" "${draws[0]}" "${draws[1]}" "${draws[2]}"
row "idle CPU (ms per s)" "${cpu[0]}" "${cpu[1]}" "${cpu[2]}" "${cpu[0]}" "${cpu[1]}" "${cpu[2]}"
row "wake-ups per s (all threads)" "${wak[0]}" "${wak[1]}" "${wak[2]}" "${wak[0]}" "${wak[1]}" "${wak[2]}"
row "RSS after ${settle} s (MB)" "${rss[0]}" "${rss[1]}" "${rss[2]}" "${rss[0]}" "${rss[1]}" "${rss[2]}"
row "private memory after ${settle} s (MB)" "${priv[0]}" "${priv[1]}" "${priv[2]}" "${priv[0]}" "${priv[1]}" "${priv[2]}"

# --- hide mode: a double-click on the clock shows its hidden face -----------
say "hide mode for ${seconds} s"
eval "$(xdotool getwindowgeometry --shell "$clock_win")"
xdotool mousemove --window "$clock_win" $((WIDTH / 2)) $((HEIGHT / 2)) click --repeat 2 --delay 80 1
sleep 2
"$xwatch" damage "$clock_win" "$seconds" >"$work/damage.hidden" &
watcher=$!
read -r hide_cpu hide_wak < <(idle "$seconds" "$clock_pid")
wait "$watcher"
hide_draws=$(drawings "$work/damage.hidden" "$seconds")
row "hide mode: CPU (ms per s)" "$hide_cpu" "" "" "$hide_cpu" "${cpu[1]}" "${cpu[2]}"
row "hide mode: wake-ups per s" "$hide_wak" "" "" "$hide_wak" "${wak[1]}" "${wak[2]}"
row "hide mode: drawings per s" "$hide_draws" "" "" - - -
for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
started=()

# --- exec to mapped window: interleaved starts, each program in turn first --
say "exec to mapped, $runs interleaved runs"
declare -A mapped
order=(clock xclock anchor)
for ((r = 0; r < runs; r++)); do
    for ((j = 0; j < 3; j++)); do
        name=${order[$(((r + j) % 3))]}
        case $name in
        clock) ms=$("$xwatch" mapped -- "$clock" 2>/dev/null) ;;
        xclock) ms=$("$xwatch" mapped --class xclock -- xclock -digital -update 1 2>/dev/null) ;;
        anchor) ms=$("$xwatch" mapped -- "$anchor" 2>/dev/null) ;;
        esac
        mapped[$name]+="${ms:--} "
        sleep 0.3
    done
done
for n in clock xclock anchor; do
    mapped[$n]=$(tr ' ' '\n' <<<"${mapped[$n]}" | grep -E '^[0-9.]+$' | median)
done
row "exec to mapped window (ms, median of $runs)" "${mapped[clock]}" "${mapped[xclock]}" "${mapped[anchor]}" \
    "${mapped[clock]}" "${mapped[xclock]}" "${mapped[anchor]}"

# --- start-up disk work: the clock's opens of its store and flushes to disk ---
say "start-up disk work"
strace -f -qq -e trace=open,openat,fsync,fdatasync,sync_file_range -o "$work/startup.strace" "$clock" >/dev/null 2>&1 &
tracer=$!
started+=("$tracer")
# The window belongs to the clock, strace's child.
for _ in $(seq 100); do
    clock_pid=$(pgrep -P "$tracer" -x Dialmere | head -n1)
    [ -n "$clock_pid" ] && break
    sleep 0.05
done
if [ -n "$clock_pid" ] && [ -n "$(window_of "$clock_pid")" ]; then
    sleep 1
    cp "$work/startup.strace" "$work/startup.upto"
    store_opens=$(grep -cF "\"$store\"" "$work/startup.upto")
    folder_opens=$(grep -F "\"$XDG_CONFIG_HOME/Dialmere/" "$work/startup.upto" | grep -c 'open')
    flushes=$(grep -cE '(fsync|fdatasync|sync_file_range)\(' "$work/startup.upto")
    row "start-up until mapped + 1 s: store opened" "$store_opens ($folder_opens in its folder)" "" "" - - -
    row "start-up until mapped + 1 s: fsync/fdatasync" "$flushes" "" "" - - -
else
    problem "the traced clock showed no window"
fi
kill "$clock_pid" 2>/dev/null
wait "$tracer" 2>/dev/null
started=()

# --- waiting for the skin browser: the clock reads the store meanwhile -------
say "while the skin browser is open"
write_store "" ""
"$clock" >/dev/null 2>&1 &
clock_pid=$!
started+=("$clock_pid")
browser=""
for _ in $(seq 200); do
    browser=$(pgrep -P "$clock_pid" | head -n1)
    [ -n "$browser" ] && window_of "$browser" >/dev/null && break
    sleep 0.05
done
if [ -n "$browser" ]; then
    sleep 1
    read -r wait_cpu wait_wak < <(idle "$seconds" "$clock_pid")
    timeout "$seconds" strace -f -qq -e trace=open,openat -o "$work/wait.strace" -p "$clock_pid" 2>/dev/null
    wait_reads=$(ratio "$(grep -cF "\"$store\"" "$work/wait.strace")" "$seconds")
    row "skin browser open: store opened per s" "$wait_reads" "" "" - - -
    row "skin browser open: clock's wake-ups per s" "$wait_wak" "" "" "$wait_wak" "${wak[1]}" "${wak[2]}"
    row "skin browser open: clock's CPU (ms per s)" "$wait_cpu" "" "" "$wait_cpu" "${cpu[1]}" "${cpu[2]}"
    kill "$browser" 2>/dev/null
else
    problem "the skin browser did not show"
fi
kill "$clock_pid" 2>/dev/null
wait "$clock_pid" 2>/dev/null
started=()

# --- a big skin: OK in the browser stores it and sends F2 -------------------
big_w=3200 big_h=2400
[ "$smoke" = 1 ] && big_w=400 big_h=300
say "a ${big_w}x${big_h} skin, $runs runs"
"$makeskin" "$work/big" "$big_w" "$big_h" || problem "the big skin could not be made"
write_store "$skin_dir" ember.ini
"$clock" >/dev/null 2>&1 &
clock_pid=$!
started+=("$clock_pid")
clock_win=$(window_of "$clock_pid")
oks=() big_rss=()
for ((r = 0; r < runs && ${#clock_win} > 0; r++)); do
    write_store "$work/big/" big.ini
    ms=$("$xwatch" keymapped "$XDG_RUNTIME_DIR/Dialmere" 113 "$clock_win") && oks+=("$ms")
    sleep 2
    big_rss+=("$(memory "$clock_pid" | cut -d' ' -f1)")
    write_store "$skin_dir" ember.ini
    "$xwatch" keymapped "$XDG_RUNTIME_DIR/Dialmere" 113 "$clock_win" >/dev/null
    sleep 0.5
done
row "${big_w}x${big_h} skin: RSS (MB, median)" "$(printf '%s\n' "${big_rss[@]}" | median)" "" "" - - -
row "${big_w}x${big_h} skin: F2 to mapped (ms, median)" "$(printf '%s\n' "${oks[@]}" | median)" "" "" - - -
kill "$clock_pid" 2>/dev/null
wait "$clock_pid" 2>/dev/null
started=()

echo "| figure | Dialmere | xclock | bare Qt window | Dialmere / xclock | Dialmere / bare Qt |"
echo "| --- | ---: | ---: | ---: | ---: | ---: |"
printf '%s\n' "${rows[@]}"
[ "$smoke" = 1 ] && echo "(smoke run: ${seconds} s, $runs run; the figures mean nothing)"
# Every part must have given its figures; what they are is never judged here.
for r in "${rows[@]}"; do
    [[ "$r" =~ ^\|\ [^|]*\|\ -?\ \| ]] && problem "no figure: $r"
done
exit $status
