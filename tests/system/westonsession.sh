#!/usr/bin/env bash
# Runs a command beside a private headless Wayland compositor (weston, drawing
# in software, its screenshot protocol on). The command finds it through
# WAYLAND_DISPLAY, an absolute path, so it may choose its own XDG_RUNTIME_DIR;
# screenshots are taken with weston-screenshooter. When weston cannot start,
# the command still runs, without WAYLAND_DISPLAY and with
# DIALMERE_NO_WAYLAND saying why, so its Wayland tests can skip.
#   westonsession.sh command...
set -u
workdir=$(mktemp -d)
chmod 700 "$workdir"
cleanup() {
    [ -n "${weston_pid:-}" ] && kill "$weston_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$workdir"
}
trap cleanup EXIT

unset WAYLAND_DISPLAY DIALMERE_NO_WAYLAND
if ! command -v weston >/dev/null; then
    export DIALMERE_NO_WAYLAND="weston is not installed"
else
    XDG_RUNTIME_DIR="$workdir" weston --backend=headless-backend.so --socket=wayland-0 \
        --use-pixman --idle-time=0 --debug --width=800 --height=600 \
        >"$workdir/weston.log" 2>&1 &
    weston_pid=$!
    # The socket is there once weston listens; its shell comes a moment later.
    for _ in $(seq 100); do
        [ -S "$workdir/wayland-0" ] && break
        kill -0 "$weston_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ -S "$workdir/wayland-0" ]; then
        export WAYLAND_DISPLAY="$workdir/wayland-0"
        export DIALMERE_WESTON_LOG="$workdir/weston.log"
    else
        export DIALMERE_NO_WAYLAND="weston did not start: $(tail -n 3 "$workdir/weston.log" | tr '\n' ' ')"
    fi
fi

"$@"
