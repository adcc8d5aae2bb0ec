#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with a window manager (--wm
# openbox, icewm or jwm; openbox unless named), and with --tray also a tray
# (trayer beside openbox; icewm's and jwm's own panels have one), with
# --compositor a compositing manager (xcompmgr); --screen WxH sets the
# screen's size (1280x800 otherwise). The command finds the manager's name in
# DIALMERE_WM. Everything started here is ended when the command ends.
#   xsession.sh [--wm NAME] [--screen WxH] [--tray] [--compositor] command...
set -u
wm=openbox
tray=0
compositor=0
screen=1280x800
while [ $# -gt 0 ]; do
    case "$1" in
    --tray) tray=1; shift ;;
    --compositor) compositor=1; shift ;;
    --wm)
        case "${2:-}" in
        openbox | icewm | jwm) wm=$2 ;;
        *)
            echo "xsession: --wm wants openbox, icewm or jwm" >&2
            exit 2
            ;;
        esac
        shift 2 ;;
    --screen)
        if ! [[ "${2:-}" =~ ^[0-9]+x[0-9]+$ ]]; then
            echo "xsession: --screen wants WIDTHxHEIGHT, e.g. 3000x800" >&2
            exit 2
        fi
        screen=$2; shift 2 ;;
    *) break ;;
    esac
done

workdir=$(mktemp -d)
cleanup() {
    [ -n "${tray_pid:-}" ] && kill "$tray_pid" 2>/dev/null
    [ -n "${cm_pid:-}" ] && kill "$cm_pid" 2>/dev/null
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
    [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$workdir"
}
trap cleanup EXIT

# A display number of this session's own, far from the ones just given up:
# with -displayfd alone the lowest free number is taken, which may be one a
# server of a test ending side by side has released but not yet cleaned up.
# Drawn from a wide range, away from the low numbers other sessions on the
# machine use. Xvfb started with -displayfd makes no lock file, and a second
# server started on the same number replaces the first one's socket with a
# dead one (the first one's clients then find no server): the number is
# claimed with a lock of this script's own, held until the session ends.
# Xvfb writes the number to fd 3 once it takes connections.
display_base=$((1000 + RANDOM % 40000))
display=
for n in $(seq "$display_base" $((display_base + 40))); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    exec 4>"/tmp/.dialmere-xsession-$n"
    if ! flock -n 4 || [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then
        exec 4>&-
        continue
    fi
    # A file of this try's own: a server given up on must not write into
    # the next one's.
    exec 3>"$workdir/display.$n"
    Xvfb ":$n" -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset >"$workdir/xvfb.log" 2>&1 &
    x_pid=$!
    exec 3>&-
    # Ready when it has written its number, or gone when another server took
    # the number first. A busy machine may take seconds to start it: waited
    # for as long as it lives (bounded at a minute, far past any start).
    for _ in $(seq 1200); do
        [ -s "$workdir/display.$n" ] && break
        kill -0 "$x_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ "$(head -n1 "$workdir/display.$n" 2>/dev/null)" = "$n" ] && kill -0 "$x_pid" 2>/dev/null; then
        display=$n
        break
    fi
    kill "$x_pid" 2>/dev/null
    wait "$x_pid" 2>/dev/null
    x_pid=
    exec 4>&-
done
if [ -z "$display" ]; then
    echo "xsession: Xvfb did not start" >&2
    cat "$workdir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$display"
# Under load a client that connects right after the server named its number
# may still be turned away: the manager starts once a client got through
# (waited for while the server lives, bounded at a minute).
for _ in $(seq 1200); do
    xprop -root _NET_SUPPORTED >/dev/null 2>&1 && break
    kill -0 "$x_pid" 2>/dev/null || break
    sleep 0.05
done
export QT_QPA_PLATFORM=xcb

export DIALMERE_WM=$wm
# Each manager with settings of its own here, none of the user's: a panel
# (with its tray) only where the test asks for a tray.
case $wm in
openbox)
    openbox --sm-disable >"$workdir/wm.log" 2>&1 &
    ;;
icewm)
    mkdir -p "$workdir/icewm"
    {
        echo "ShowTaskBar=$tray"
        echo "TaskBarAtTop=0"
        echo "TaskBarShowClock=0"
        echo "TaskBarShowTray=1"
        echo "ShowWelcome=0"
    } >"$workdir/icewm/preferences"
    ICEWM_PRIVCFG="$workdir/icewm" icewm >"$workdir/wm.log" 2>&1 &
    ;;
jwm)
    {
        echo '<?xml version="1.0"?><JWM>'
        [ "$tray" = 1 ] && echo '<Tray x="0" y="-1" height="24" autohide="off"><Pager/><TaskList/><Dock/></Tray>'
        # Fully opaque windows, also inactive ones: jwm sets an inactive
        # window's _NET_WM_WINDOW_OPACITY to 0.75 unless told (the inactive
        # style is WindowStyle's own; jwm has no Inactive element).
        echo '<WindowStyle><Opacity>1.0</Opacity><Active><Opacity>1.0</Opacity></Active></WindowStyle>'
        # Alt+F4 closes the active window, as openbox's and icewm's own
        # settings have it (jwm's come only from its system file).
        echo '<Key mask="A" key="F4">close</Key>'
        echo '<FocusModel>click</FocusModel><Desktops width="1" height="1"/></JWM>'
    } >"$workdir/jwmrc"
    jwm -f "$workdir/jwmrc" >"$workdir/wm.log" 2>&1 &
    ;;
esac
wm_pid=$!
# The window manager has taken the screen once the root window names its
# check window (EWMH), which each of the three sets when it is ready.
# Waited for while the manager lives (bounded at a minute: a busy machine
# starts it slowly).
for _ in $(seq 1200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "xsession: $wm did not start on $DISPLAY" >&2
    cat "$workdir/wm.log" "$workdir/xvfb.log" >&2
    ls -l "/tmp/.X11-unix/X${DISPLAY#:}" "/tmp/.X${DISPLAY#:}-lock" >&2
    kill -0 "$x_pid" 2>/dev/null || echo "xsession: Xvfb has ended" >&2
    exit 1
fi

if [ "$compositor" = 1 ]; then
    xcompmgr >"$workdir/xcompmgr.log" 2>&1 &
    cm_pid=$!
    # No tool here shows the selection _NET_WM_CM_S0 that says compositing has
    # begun: the tests wait for it themselves.
fi

if [ "$tray" = 1 ]; then
    if [ "$wm" = openbox ]; then
        trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 \
            >"$workdir/trayer.log" 2>&1 &
        tray_pid=$!
    fi
    # The tray host has begun when it owns the screen's tray selection, which
    # no property on the root window shows: asked of the X server itself.
    python3 - <<'EOF' || echo "xsession: the tray host took no tray selection" >&2
import ctypes, sys, time
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
tray = x.XInternAtom(d, b"_NET_SYSTEM_TRAY_S0", 0) if d else 0
for _ in range(200):
    if tray and x.XGetSelectionOwner(d, tray):
        sys.exit(0)
    time.sleep(0.05)
sys.exit(1)
EOF
fi

"$@"
