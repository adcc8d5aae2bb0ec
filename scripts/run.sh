#!/usr/bin/env bash
# Quick start: install what building and running need, build the five
# programs (no tests), and start the clock. The sample skins folder is the
# working folder, so the skin browser opens on it.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh run
# Warnings do not stop a first build with a newer compiler than ours; a build
# folder that scripts/test.sh has set up keeps them as errors.
WERROR= BUILD_TARGETS=dialmere_programs scripts/build.sh
build=${BUILD_DIR:-build}
cd "$build/bin/skins"
exec ../Dialmere
