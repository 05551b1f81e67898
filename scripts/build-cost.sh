#!/usr/bin/env bash
# Clean build with ccache off; prints the CPU-seconds the build took (from a
# per-command log kept by scripts/timed-command.sh), the lines of C++ in
# src/, tests/, tools/ and bench/, and CPU-seconds per 1,000 lines.
#   scripts/build-cost.sh [-j N] [--keep DIR] [-- extra cmake arguments]
# Builds the CI build type unless ZARVO_BUILD_TYPE names another. CPU time
# rather than wall time: on a shared machine it moves far less (by a tenth
# or two under heavy load; compare two trees by building them side by side).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
keep=""
while [ $# -gt 0 ]; do
  case $1 in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    --keep) keep=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "usage: $0 [-j N] [--keep DIR] [-- cmake args]" >&2; exit 2 ;;
  esac
done

if [ -n "$keep" ]; then
  dir=$keep
  rm -rf "$dir"
  mkdir -p "$dir"
else
  dir=$(mktemp -d "${TMPDIR:-/tmp}/zarvo-build-cost.XXXXXX")
  trap 'rm -rf "$dir"' EXIT
fi
log=$dir/cost.log
: >"$log"
launcher=$root/scripts/timed-command.sh
export CCACHE_DISABLE=1 ZARVO_COST_LOG=$log

type=${ZARVO_BUILD_TYPE:-CI}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
  -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" \
  -DCMAKE_C_LINKER_LAUNCHER="$launcher" -DCMAKE_CXX_LINKER_LAUNCHER="$launcher" \
  "$@" >"$dir/configure.out"
# The children's CPU time (user + sys, ms) in a `times` listing. `times` itself
# must run in this shell: a subshell has no children.
children_ms() {
  local u s
  { read -r _; read -r u s; } <"$1"
  ms() { local t=${1#*m}; t=${t%s}; echo $(( ${1%%m*} * 60000 + 10#${t/./} )); }
  echo $(( $(ms "$u") + $(ms "$s") ))
}
times >"$dir/times.before"
start=$(date +%s)
cmake --build "$dir" -j"$jobs" >"$dir/build.out" || { tail -50 "$dir/build.out"; exit 1; }
wall=$(( $(date +%s) - start ))
times >"$dir/times.after"
everything=$(( $(children_ms "$dir/times.after") - $(children_ms "$dir/times.before") ))

lines=$(find src tests tools bench -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' \) \
          -print0 | xargs -0 cat | wc -l)
awk -v lines="$lines" -v wall="$wall" -v jobs="$jobs" -v type="$type" -v all="$everything" '
  { total += $1; kind[$2] += $1; n[$2]++ }
  END {
    printf "build type     %s\n", type
    printf "commands       %d compiles, %d links\n", n["compile"], n["link"]
    printf "compile        %.0f CPU-s\n", kind["compile"]
    printf "link           %.0f CPU-s\n", kind["link"]
    printf "total          %.0f CPU-s (wall %d s at -j%d)\n", total, wall, jobs
    printf "whole build    %.0f CPU-s (with ninja, code generators, archiver, launcher)\n", all / 1000
    printf "lines of C++   %d (src, tests, tools, bench)\n", lines
    printf "per 1000 lines %.1f CPU-s\n", total * 1000 / lines
  }' "$log"
echo "slowest commands:"
sort -rn "$log" | head -"${ZARVO_COST_TOP:-12}" | awk '{ printf "  %7.1f  %s\n", $1, $3 }'
