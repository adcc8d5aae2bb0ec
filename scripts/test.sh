#!/usr/bin/env bash
# Quick start: install what is needed, build everything (programs, tests, the
# skin generator, benchmarks), and run every test. System tests start their own
# X server (Xvfb), so no display is needed.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh test
CMAKE_ARGS="-DDIALMERE_TESTS=ON -DDIALMERE_TOOLS=ON -DDIALMERE_BENCH=ON ${CMAKE_ARGS:-}" \
    scripts/build.sh
echo "test: built in $SECONDS s"
build=${BUILD_DIR:-build}
cd "$build"
# Each test runs once: a test that fails once is a fault to be found.
ctest --output-on-failure -j"$(nproc)" ${CTEST_ARGS:-}
