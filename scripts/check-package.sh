#!/usr/bin/env bash
# Checks a Debian package made by scripts/package.sh: lintian, the AppStream
# metadata, the desktop entry, Depends and stripped programs; then unpacks it
# into a scratch root and starts the installed clock once on a private X
# server, where with no skin chosen it must show the skin browser in the
# user's new skins folder, next to the link to the installed sample skins.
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

root=$work/root
dpkg -x "$deb" "$root"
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

echo "check: the installed clock starts on the installed sample skins"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
tests/system/xsession.sh bash -c '
    set -eu
    root=$1
    "$root/usr/bin/dialmere" >"$HOME/clock.log" 2>&1 &
    clock=$!
    stop() { kill "$clock" ${browser:+"$browser"} 2>/dev/null || true; }
    trap stop EXIT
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
    [ "$exe" = "$root/usr/lib/dialmere/modules/DMSkinLoad" ]
    [ "$cwd" = "$(readlink -f "$skins")" ]
    [ "$samples" = "$root/usr/share/dialmere/skins" ]
    ls "$skins/samples/" | grep -q .
' check "$root"
echo "check: the package passed"
