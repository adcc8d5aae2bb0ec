#!/usr/bin/env bash
# Runs Dialmere, `xclock -digital -update 1` and the bare Qt window (dm_anchor)
# side by side, each on an X server of its own, and prints the figures of
# bench/README.md as a Markdown table, with Dialmere's ratios to the other two.
# With BEFORE_DIR naming a second build folder, that build's clock runs beside
# them as "Dialmere before" (one run gives before and after at once).
#   bench/sidebyside.sh [--smoke] [--seconds N] [--runs N]
# --seconds: how long the idle figures are taken (default 310: at least 300
# caption changes, so the p99 is one; fewer and the row says maximum); the
# hide-mode and skin-browser figures take at most 60 s of it;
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
seconds=310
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
before=""
if [ -n "${BEFORE_DIR:-}" ]; then
    before=$(cd "$BEFORE_DIR" 2>/dev/null && pwd)/bin/Dialmere
fi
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
    for bin in "$clock" "$build/bin/modules/DMSkinLoad" "$anchor" "$xwatch" "$makeskin" ${before:+"$before"}; do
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
    rm -rf "$XDG_RUNTIME_DIR"
    if [ -n "${SIDEBYSIDE_KEEP:-}" ]; then
        echo "sidebyside: logs kept in $work" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

# The clock gets a store and a key socket of its own, the runtime folder on
# tmpfs as a desktop has it. Every Qt program talks to the X server without
# shared memory, the clock and the bare window alike.
export XDG_CONFIG_HOME=$work/config QT_XCB_NO_MITSHM=1
XDG_RUNTIME_DIR=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d -p "$work")
export XDG_RUNTIME_DIR
chmod 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/Dialmere"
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
# Voluntary context switches of all threads: each is a wake-up of a thread
# that slept (an involuntary one is a preemption by a busy machine).
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'
}
# Shared libraries mapped.
libraries() {
    awk '$6 ~ /\.so/ { print $6 }' /proc/"$1"/maps 2>/dev/null | sort -u | wc -l
}
# Bytes a program sends to its X server in SECONDS, per second: the sum of
# what its writes to stream sockets returned (strace, for that window only;
# an idle program talks to nothing but its X server, and wake-ups of its own
# through an eventfd or a pipe are not counted).
x_bytes() {
    local pid=$1 t=$2
    timeout "$t" strace -f -qq -yy -e trace=write,writev,sendmsg -p "$pid" -o "$work/bytes.$pid" 2>/dev/null
    awk -v t="$t" '/UNIX-STREAM/ && / = [0-9]+$/ { s += $NF } END { printf "%.0f", s / t }' "$work/bytes.$pid"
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
# row LABEL CLOCK BEFORE XCLOCK ANCHOR [NUM XDEN ADEN BDEN]: the figures, and
# NUM (the clock's figure unless given) over each of the others.
row() {
    local num=${6-$2} xd=${7-$4} ad=${8-$5} bd=${9-$3}
    local line="| $1 | $2 |"
    [ -n "$before" ] && line+=" $3 |"
    line+=" $4 | $5 | $(ratio "$num" "$xd") | $(ratio "$num" "$ad") |"
    [ -n "$before" ] && line+=" $(ratio "$num" "$bd") |"
    rows+=("$line")
}

# own_display: starts an X server of its own, so that the server's CPU can be
# put beside each client's: its DISPLAY goes to $xdisplay, its pid to $xpid.
own_display() {
    local fifo n
    fifo=$work/display.$RANDOM
    mkfifo "$fifo"
    Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$fifo" >/dev/null 2>&1 &
    xpid=$!
    started+=("$xpid")
    read -r -t 20 n <"$fifo"
    rm -f "$fifo"
    xdisplay=":$n"
}

# --- side by side: memory, idle CPU, wake-ups, caption lateness -------------
write_store "$skin_dir" ember.ini
names=(clock xclock anchor)
[ -n "$before" ] && names=(clock before xclock anchor)
declare -A display xserver pid win
for n in "${names[@]}"; do
    own_display
    display[$n]=$xdisplay
    xserver[$n]=$xpid
done
t_start=$(date +%s.%N)
for n in "${names[@]}"; do
    case $n in
    clock) DISPLAY=${display[$n]} "$clock" >/dev/null 2>&1 & ;;
    before)
        # A store and key socket of its own, or it would find the other
        # clock running and leave.
        mkdir -p "$work/config-before/Dialmere" "$XDG_RUNTIME_DIR/before"
        chmod 700 "$XDG_RUNTIME_DIR/before"
        cp "$store" "$work/config-before/Dialmere/"
        DISPLAY=${display[$n]} XDG_CONFIG_HOME=$work/config-before XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR/before \
            "$before" >/dev/null 2>&1 &
        ;;
    xclock) DISPLAY=${display[$n]} xclock -digital -update 1 -geometry +320+100 >/dev/null 2>&1 & ;;
    anchor) DISPLAY=${display[$n]} "$anchor" >/dev/null 2>&1 & ;;
    esac
    pid[$n]=$!
    started+=("${pid[$n]}")
    if [ "$n" = xclock ]; then
        win[$n]=$(DISPLAY=${display[$n]} timeout 30 xdotool search --sync --onlyvisible --classname xclock 2>/dev/null | head -n1)
    else
        win[$n]=$(DISPLAY=${display[$n]} timeout 30 xdotool search --sync --onlyvisible --pid "${pid[$n]}" 2>/dev/null | head -n1)
    fi
    if [ -z "${win[$n]}" ]; then
        problem "the window of $n did not show"
        exit 1
    fi
done

# Memory 10 s after the start (less in the smoke run).
settle=10
[ "$smoke" = 1 ] && settle=2
sleep "$(awk -v s="$t_start" -v d="$settle" -v n="$(date +%s.%N)" 'BEGIN { w = s + d - n; print (w > 0 ? w : 0) }')"
declare -A rss priv libs
for n in "${names[@]}"; do
    read -r rss[$n] priv[$n] < <(memory "${pid[$n]}")
    libs[$n]=$(libraries "${pid[$n]}")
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
all=()
for n in "${names[@]}"; do
    DISPLAY=${display[$n]} "$xwatch" damage "${win[$n]}" "$seconds" >"$work/damage.$n" &
    watchers+=($!)
    all+=("${pid[$n]}" "${xserver[$n]}")
done
mapfile -t idle_lines < <(idle "$seconds" "${all[@]}")
wait "${watchers[@]}"
declare -A cpu wak xcpu p50 p99 draws bytes
k=0
for n in "${names[@]}"; do
    read -r cpu[$n] wak[$n] <<<"${idle_lines[$k]}"
    read -r xcpu[$n] _ <<<"${idle_lines[$((k + 1))]}"
    k=$((k + 2))
    p50[$n]=$(lateness "$work/damage.$n" | percentile 50)
    p99[$n]=$(lateness "$work/damage.$n" | percentile 99)
    draws[$n]=$(drawings "$work/damage.$n" "$seconds")
done
samples=$(lateness "$work/damage.clock" | wc -l)
tail_name="p99"
[ "$samples" -lt 300 ] && tail_name="maximum"
[ "$samples" -lt 300 ] && for n in "${names[@]}"; do p99[$n]=$(lateness "$work/damage.$n" | percentile 100); done

# Bytes to the X server, traced for a short while after the idle figures.
bytes_seconds=30
[ "$smoke" = 1 ] && bytes_seconds=3
say "bytes to the X server for ${bytes_seconds} s"
tracers=()
for n in "${names[@]}"; do
    x_bytes "${pid[$n]}" "$bytes_seconds" >"$work/bytes.$n" &
    tracers+=($!)
done
wait "${tracers[@]}"
for n in "${names[@]}"; do bytes[$n]=$(cat "$work/bytes.$n"); done

b() { [ -n "$before" ] && echo "${1}" || echo -; }
row "caption change after the whole second, p50 (ms)" "${p50[clock]}" "$(b "${p50[before]:-}")" "${p50[xclock]}" "${p50[anchor]} (not aligned)" "${p50[clock]}" "${p50[xclock]}" - "$(b "${p50[before]:-}")"
row "caption change after the whole second, $tail_name of $samples (ms)" "${p99[clock]}" "$(b "${p99[before]:-}")" "${p99[xclock]}" "${p99[anchor]} (not aligned)" "${p99[clock]}" "${p99[xclock]}" - "$(b "${p99[before]:-}")"
for f in draws cpu xcpu wak bytes rss priv libs; do
    declare -n v=$f
    case $f in
    draws) label="drawings per s (X damage)" ;;
    cpu) label="idle CPU (ms per s)" ;;
    xcpu) label="its X server's CPU (ms per s)" ;;
    wak) label="wake-ups per s (voluntary switches, all threads)" ;;
    bytes) label="bytes to the X server per s" ;;
    rss) label="RSS after ${settle} s (MB)" ;;
    priv) label="private memory after ${settle} s (MB)" ;;
    libs) label="shared libraries mapped" ;;
    esac
    row "$label" "${v[clock]}" "$(b "${v[before]:-}")" "${v[xclock]}" "${v[anchor]}"
    unset -n v
done

# --- hide mode: a double-click on the clock shows its hidden face -----------
hide_seconds=$((seconds < 60 ? seconds : 60))
say "hide mode for ${hide_seconds} s"
clock_pid=${pid[clock]}
clock_win=${win[clock]}
eval "$(DISPLAY=${display[clock]} xdotool getwindowgeometry --shell "$clock_win")"
DISPLAY=${display[clock]} xdotool mousemove --window "$clock_win" $((WIDTH / 2)) $((HEIGHT / 2)) click --repeat 2 --delay 80 1
sleep 2
DISPLAY=${display[clock]} "$xwatch" damage "$clock_win" "$hide_seconds" >"$work/damage.hidden" &
watcher=$!
read -r hide_cpu hide_wak < <(idle "$hide_seconds" "$clock_pid")
wait "$watcher"
hide_draws=$(drawings "$work/damage.hidden" "$hide_seconds")
row "hide mode: CPU (ms per s)" "$hide_cpu" "" "" "" "$hide_cpu" "${cpu[xclock]}" "${cpu[anchor]}" -
row "hide mode: wake-ups per s" "$hide_wak" "" "" "" "$hide_wak" "${wak[xclock]}" "${wak[anchor]}" -
row "hide mode: drawings per s" "$hide_draws" "" "" "" - - - -
for n in "${names[@]}"; do kill "${pid[$n]}" "${xserver[$n]}" 2>/dev/null; wait "${pid[$n]}" 2>/dev/null; done
started=()

# --- exec to first paint: interleaved starts, each program in turn first ----
# The first drawing on the window (DAMAGE), not its mapping: a program may map
# an empty window and set up its fonts after. Wall and CPU time until then.
say "exec to first paint, $runs interleaved runs"
declare -A painted_ms painted_cpu
order=("${names[@]}")
count=${#order[@]}
for ((r = 0; r < runs; r++)); do
    for ((j = 0; j < count; j++)); do
        name=${order[$(((r + j) % count))]}
        case $name in
        clock) out=$("$xwatch" painted -- "$clock" 2>/dev/null) ;;
        before) out=$(XDG_CONFIG_HOME=$work/config-before XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR/before \
            "$xwatch" painted -- "$before" 2>/dev/null) ;;
        xclock) out=$("$xwatch" painted --class xclock -- xclock -digital -update 1 2>/dev/null) ;;
        anchor) out=$("$xwatch" painted -- "$anchor" 2>/dev/null) ;;
        esac
        read -r ms cpums <<<"${out:-- -}"
        painted_ms[$name]+="${ms:--} "
        painted_cpu[$name]+="${cpums:--} "
        sleep 0.3
    done
done
for n in "${names[@]}"; do
    painted_ms[$n]=$(tr ' ' '\n' <<<"${painted_ms[$n]}" | grep -E '^[0-9.]+$' | median)
    painted_cpu[$n]=$(tr ' ' '\n' <<<"${painted_cpu[$n]}" | grep -E '^[0-9.]+$' | median)
done
row "exec to first paint, wall (ms, median of $runs)" "${painted_ms[clock]}" "$(b "${painted_ms[before]:-}")" "${painted_ms[xclock]}" "${painted_ms[anchor]}"
row "exec to first paint, CPU (ms, median of $runs)" "${painted_cpu[clock]}" "$(b "${painted_cpu[before]:-}")" "${painted_cpu[xclock]}" "${painted_cpu[anchor]}"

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
    row "start-up until mapped + 1 s: store opened" "$store_opens ($folder_opens in its folder)" "" "" "" - - - -
    row "start-up until mapped + 1 s: fsync/fdatasync" "$flushes" "" "" "" - - - -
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
    read -r wait_cpu wait_wak < <(idle "$hide_seconds" "$clock_pid")
    timeout "$hide_seconds" strace -f -qq -e trace=open,openat -o "$work/wait.strace" -p "$clock_pid" 2>/dev/null
    wait_reads=$(ratio "$(grep -cF "\"$store\"" "$work/wait.strace")" "$hide_seconds")
    row "skin browser open: store opened per s" "$wait_reads" "" "" "" - - - -
    row "skin browser open: clock's wake-ups per s" "$wait_wak" "" "" "" "$wait_wak" "${wak[xclock]}" "${wak[anchor]}" -
    row "skin browser open: clock's CPU (ms per s)" "$wait_cpu" "" "" "" "$wait_cpu" "${cpu[xclock]}" "${cpu[anchor]}" -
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
row "${big_w}x${big_h} skin: RSS (MB, median)" "$(printf '%s\n' "${big_rss[@]}" | median)" "" "" "" - - - -
row "${big_w}x${big_h} skin: F2 to mapped (ms, median)" "$(printf '%s\n' "${oks[@]}" | median)" "" "" "" - - - -
kill "$clock_pid" 2>/dev/null
wait "$clock_pid" 2>/dev/null
started=()

if [ -n "$before" ]; then
    echo "| figure | Dialmere | Dialmere before | xclock | bare Qt window | Dialmere / xclock | Dialmere / bare Qt | after / before |"
    echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
else
    echo "| figure | Dialmere | xclock | bare Qt window | Dialmere / xclock | Dialmere / bare Qt |"
    echo "| --- | ---: | ---: | ---: | ---: | ---: |"
fi
printf '%s\n' "${rows[@]}"
[ "$smoke" = 1 ] && echo "(smoke run: ${seconds} s, $runs run; the figures mean nothing)"
# Every part must have given its figures; what they are is never judged here.
for r in "${rows[@]}"; do
    [[ "$r" =~ ^\|\ [^|]*\|\ -?\ \| ]] && problem "no figure: $r"
done
exit $status
