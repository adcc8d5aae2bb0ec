#!/usr/bin/env bash
# The developer build: configures and builds into build/ (or BUILD_DIR), with
# warnings as errors. CMAKE_ARGS adds configure options; BUILD_TARGETS names
# the targets to build (default: all that is configured). WERROR=OFF turns
# warnings as errors off; WERROR= (empty) leaves the build folder's choice.
set -eu
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
werror=${WERROR-ON}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    ${werror:+-DDIALMERE_WERROR=$werror} ${CMAKE_ARGS:-} >/dev/null
# shellcheck disable=SC2086 # BUILD_TARGETS is a list of names
cmake --build "$build" -j"$(nproc)" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
