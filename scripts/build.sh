#!/usr/bin/env bash
# Configures and builds everything (library layers, tests, tools, benchmarks) in build/.
# ZARVO_BUILD_TYPE picks the build type: RelWithDebInfo (the default: -O2, full
# debug information) or CI (what .ci/run builds: -O1, line tables only).
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache keys on paths relative to the source root, so a new build folder
# (a fresh clone, another worktree) still hits the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${ZARVO_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build -j"$(nproc)"
