#!/usr/bin/env bash
# Compiler and linker launcher for scripts/build-cost.sh: runs the command and
# appends "<user+sys CPU-seconds> <kind> <output>" to $ZARVO_COST_LOG.
# The CPU time is the command's own (compiler driver, cc1plus, assembler,
# linker): it moves far less than wall time when other work loads the machine.
"$@"
status=$?
if [ -n "${ZARVO_COST_LOG:-}" ]; then
  out="?"
  kind=link
  prev=""
  for arg in "$@"; do
    [ "$prev" = "-o" ] && out=$arg
    [ "$arg" = "-c" ] && kind=compile
    prev=$arg
  done
  # `times` must run in this shell (a subshell has no children): its second
  # line is the children's "user sys" as XmY.ZZZs.
  tmp=$ZARVO_COST_LOG.$$
  times >"$tmp"
  { read -r _; read -r cu cs; } <"$tmp"
  rm -f "$tmp"
  ms() { local t=${1#*m}; t=${t%s}; echo $(( ${1%%m*} * 60000 + 10#${t/./} )); }
  total=$(( $(ms "$cu") + $(ms "$cs") ))
  printf '%d.%03d %s %s\n' $((total / 1000)) $((total % 1000)) "$kind" "$out" >>"$ZARVO_COST_LOG"
fi
exit $status
