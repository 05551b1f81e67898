#!/usr/bin/env bash
# One client per user and data folder: a second start with a zarvo:// link
# (as the desktop opens one) hands the link to the running client over its
# local socket and ends at once; the running one takes it.
#
#   one-instance.sh PROGRAM
set -euo pipefail
program="$1"
source "$(dirname "$0")/program-support.sh"

start_client "$program" first
wait_for_line "$work/first.log" "launched: the window shows" 60

started=$(date +%s)
second_status=0
timeout 20 "$program" "zarvo://user?id=bob%40localhost" >"$work/second.out" 2>"$work/second.log" || second_status=$?
[[ $second_status -eq 0 ]] || { echo "the second start ended with $second_status" >&2; cat "$work/second.log" >&2; exit 1; }
grep -q "already runs" "$work/second.out" || { echo "the second start did not hand over" >&2; cat "$work/second.out" "$work/second.log" >&2; exit 1; }
# It ended before doing any work of its own: no window, no store.
grep -q "emoticon pack in" "$work/second.log" && { echo "the second start launched a client" >&2; exit 1; }
wait_for_line "$work/first.log" "a later start handed over 1 link" 10
kill -0 "$pid" || { echo "the running client ended" >&2; exit 1; }
echo "second start handed its link over in $(( $(date +%s) - started )) s"

end_client "$pid" "$work/first.log"
pid=""
# With the first gone, a new start is the running one again.
start_client "$program" third
wait_for_line "$work/third.log" "launched: the window shows" 60
end_client "$pid" "$work/third.log"
pid=""
echo "one instance: the link went to the running client"
