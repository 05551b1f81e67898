#!/usr/bin/env bash
# Fails when a parameterized test of the given GoogleTest programs shows up
# in the runner's output with a bare index for a name ("Cases/Foo.Bar/3") or
# with its parameter printed as raw object bytes: such tests need a name
# generator and a PrintTo for their case type.
set -uo pipefail
status=0
for program in "$@"; do
  if ! listing="$("$program" --gtest_list_tests 2>&1)"; then
    echo "$program: cannot list its tests" >&2
    status=1
    continue
  fi
  bad="$(printf '%s\n' "$listing" | grep -E '^  [^ #]*/[0-9]+( |$)|-byte object <' || true)"
  if [ -n "$bad" ]; then
    echo "$program: parameterized tests without readable names:" >&2
    printf '%s\n' "$bad" | sed 's/^ */    /' >&2
    status=1
  fi
done
exit $status
