#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages Dialmere needs, by set:
#   run      build the five programs and run them (the default)
#   test     also the tests, benchmarks and fuzz targets: X server, the
#            three window managers the system tests run under, tray host, xdotool, clang, clang-format, Google Benchmark
#   package  also make and check the Debian package: dpkg-dev, lintian, ...
#   scripts/deps.sh [run|test|package]...
# Safe to run again: nothing is installed when everything is already there.
set -eu
[ $# -eq 0 ] && set -- run
packages=(
    cmake g++ make pkg-config ccache
    qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev libxcb-xfixes0-dev qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
    libcanberra0 libxcb-shape0-dev
    fonts-dejavu-core
)
for set in "$@"; do
    case $set in
    run) ;;
    test)
        packages+=(
            xvfb xauth openbox icewm jwm xdotool trayer x11-utils x11-apps weston qt6-wayland xcompmgr strace valgrind
            python3 python3-pyatspi at-spi2-core dbus clang libclang-rt-14-dev clang-format libbenchmark-dev libxcb-damage0-dev
        )
        ;;
    package)
        packages+=(
            dpkg-dev file lintian appstream desktop-file-utils man-db
            xvfb xauth openbox xdotool x11-utils
        )
        ;;
    *)
        echo "usage: scripts/deps.sh [run|test|package]..." >&2
        exit 2
        ;;
    esac
done
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
