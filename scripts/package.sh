#!/usr/bin/env bash
# Builds the Debian package: a Release build of the five programs with all of
# Debian's hardening flags in build-pkg/ (or PKG_BUILD_DIR), then cpack -G DEB,
# which strips the programs and takes Depends from dpkg-shlibdeps. Prints the
# package's path last. CMAKE_ARGS adds configure options.
#   scripts/package.sh && sudo apt install ./build-pkg/dialmere_*.deb
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh package
build=${PKG_BUILD_DIR:-build-pkg}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# The optimisation comes from dpkg-buildflags (-O2), as in Debian's own builds.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DDIALMERE_TESTS=OFF -DDIALMERE_TOOLS=OFF ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/dialmere_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/dialmere_*.deb
