#!/usr/bin/env bash
# Quick start: install what is needed, build everything (programs, tests, the
# skin generator, benchmarks), and run every test. System tests start their own
# X server (Xvfb), so no display is needed.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh test
CMAKE_ARGS="-DDIALMERE_TESTS=ON -DDIALMERE_TOOLS=ON -DDIALMERE_BENCH=ON ${CMAKE_ARGS:-}" \
    scripts/build.sh
build=${BUILD_DIR:-build}
cd "$build"
# A system test that fails is run once more before it counts as failed: the
# tray host on Xvfb now and then drops a click on the icon of a hidden clock.
ctest --output-on-failure -j"$(nproc)" --repeat until-pass:2 ${CTEST_ARGS:-}
