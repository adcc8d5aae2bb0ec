#!/usr/bin/env bash
# Checks a Debian package made by scripts/package.sh: lintian, the AppStream
# metadata, the desktop entry, Depends and stripped programs; then unpacks it
# into a scratch root and starts the installed clock once on a private X
# server, where with no skin chosen it must show the skin browser in the
# user's new skins folder, next to the link to the installed sample skins.
# The launcher's --help and --version must change nothing on disk, and the
# autostart entry DMSettings writes must start the launcher.
#   scripts/check-package.sh build-pkg/dialmere_<version>_<arch>.deb
set -eu
cd "$(dirname "$0")/.."
deb=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "check: lintian"
# Errors and warnings fail; the package has none. A warning we decide to keep
# goes into --suppress-tags here, with the reason beside it.
lintian --fail-on error,warning --display-info "$deb"

echo "check: control fields"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || {
    echo "check: Depends lacks the Qt libraries (dpkg-shlibdeps did not run?)"
    exit 1
}
# What the features use without needing it: the alarm's sound library and
# theme, Qt's Wayland plugin and Qt's own translations.
recommends=$(dpkg-deb -f "$deb" Recommends | tr -d ' ' | tr ',' '\n')
for wanted in libcanberra0 sound-theme-freedesktop qt6-wayland qt6-translations-l10n; do
    grep -qx "$wanted" <<<"$recommends" || {
        echo "check: Recommends lacks $wanted"
        exit 1
    }
done

root=$work/root
dpkg -x "$deb" "$root"
# --no-net: CI has no network, so the screenshot addresses are not fetched.
echo "check: appstreamcli validate --no-net"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
echo "check: desktop-file-validate"
desktop-file-validate "$root"/usr/share/applications/*.desktop

echo "check: stripped programs"
for program in "$root"/usr/lib/dialmere/Dialmere "$root"/usr/lib/dialmere/modules/*; do
    if ! file -L "$program" | grep -q ', stripped'; then
        echo "check: $program is not stripped"
        exit 1
    fi
done

echo "check: the manual page's synopsis"
synopsis=$(zcat "$root"/usr/share/man/man1/dialmere.1.gz | sed -n '/^\.SH SYNOPSIS/,/^\.SH /p')
for option in help version; do
    grep -q -- "\\\\-\\\\-$option" <<<"$synopsis" || {
        echo "check: the manual page's SYNOPSIS lacks --$option"
        exit 1
    }
done

export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

echo "check: the launcher's --help and --version change nothing on disk"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/dialmere" --help)
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/dialmere" --version)
left=$(find "$HOME" -mindepth 1)
[ -z "$left" ] || {
    echo "check: --help and --version left behind:"
    echo "$left"
    exit 1
}
usage=$(head -n1 <<<"$help")
[[ $usage == "Usage: dialmere "* ]] || {
    echo "check: the launcher's --help says \"$usage\", not \"Usage: dialmere ...\""
    exit 1
}
echo "check: $usage / $version"

echo "check: the installed clock starts on the installed sample skins"
tests/system/xsession.sh bash -c '
    set -eu
    root=$1
    "$root/usr/bin/dialmere" >"$HOME/clock.log" 2>&1 &
    clock=$!
    # The clock ends as Quit does on SIGTERM, storing its settings: wait for
    # it, or its last save lands on the store the next start is given.
    stop() {
        kill "$clock" ${browser:+"$browser"} 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$clock" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$clock" 2>/dev/null || true
        wait "$clock" 2>/dev/null || true
    }
    trap stop EXIT
    expect() { # what, got, wanted
        [ "$2" = "$3" ] || { echo "check: $1 is \"$2\", not \"$3\""; exit 1; }
    }
    window=$(timeout 60 xdotool search --sync --onlyvisible --name "^Load Skin\$" | head -n1) || {
        echo "check: no skin browser within 60 s"
        cat "$HOME/clock.log"
        exit 1
    }
    browser=$(xdotool getwindowpid "$window")
    skins=$XDG_DATA_HOME/dialmere/skins
    exe=$(readlink -f "/proc/$browser/exe")
    cwd=$(readlink -f "/proc/$browser/cwd")
    samples=$(readlink -f "$skins/samples")
    echo "check: skin browser $exe in $cwd; samples -> $samples"
    expect "the skin browser" "$exe" "$root/usr/lib/dialmere/modules/DMSkinLoad"
    expect "its folder" "$cwd" "$(readlink -f "$skins")"
    expect "the samples link" "$samples" "$root/usr/share/dialmere/skins"
    stop
    browser=""

    # With a sample skin stored, the clock shows at once; the desktop entry
    # must name its window class, so docks group it with the launcher.
    skin=$(grep -lis "^\[background\]" "$skins"/samples/*/*.ini | head -n1) || true
    [ -n "$skin" ] || { echo "check: no sample skin of the own format"; exit 1; }
    mkdir -p "$XDG_CONFIG_HOME/Dialmere"
    printf "[Skin]\nDir=%s/\nName=%s\nType=dm\n" "$(dirname "$skin")" "$(basename "$skin")" \
        >"$XDG_CONFIG_HOME/Dialmere/Dialmere.ini"
    "$root/usr/bin/dialmere" >"$HOME/clock.log" 2>&1 &
    clock=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name "^Dialmere\$" | head -n1)
    [ -n "$window" ] || {
        echo "check: no clock with the sample skin $skin within 60 s"
        cat "$HOME/clock.log"
        exit 1
    }
    class=$(xprop -id "$window" WM_CLASS | sed -n "s/.*, \"\(.*\)\"$/\1/p")
    wanted=$(sed -n "s/^StartupWMClass=//p" "$root"/usr/share/applications/*.desktop)
    echo "check: clock window class $class; desktop entry StartupWMClass $wanted"
    expect "the clock'"'"'s window class" "$class" "$wanted"
    stop

    # "Start with the desktop" and OK in the installed DMSettings: the entry
    # it writes starts the launcher, the installed clock'"'"'s public name.
    "$root/usr/lib/dialmere/modules/DMSettings" >"$HOME/settings.log" 2>&1 &
    settings=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name "^Settings\$" | head -n1) || {
        echo "check: no DMSettings window within 60 s"
        cat "$HOME/settings.log"
        exit 1
    }
    # The check box and OK where the dialog places them (twips / 15; OK at
    # 1605, 3600 below the check box for reloading skins).
    xdotool mousemove --sync --window "$window" 40 205 click 1
    xdotool mousemove --sync --window "$window" 139 253 click 1
    for _ in $(seq 100); do
        kill -0 "$settings" 2>/dev/null || break
        sleep 0.1
    done
    entry=$XDG_CONFIG_HOME/autostart/dialmere.desktop
    [ -f "$entry" ] || { echo "check: DMSettings wrote no autostart entry"; exit 1; }
    exec_line=$(sed -n "s/^Exec=//p" "$entry")
    echo "check: the autostart entry starts $exec_line"
    expect "the autostart entry'"'"'s Exec" "$exec_line" "$root/usr/bin/dialmere"
' check "$root"
echo "check: the package passed"
