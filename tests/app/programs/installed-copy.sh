#!/usr/bin/env bash
# `cmake --install` into a fresh prefix gives a program that finds its
# shipped files (the built-in emoticon pack, the sounds) beside itself, not
# in the build tree; it starts offscreen, shows its login screen and quits
# cleanly on SIGTERM, running its will-terminate work.
#
#   installed-copy.sh BUILD_DIR
set -euo pipefail
build="$1"
source "$(dirname "$0")/program-support.sh"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
program="$prefix/bin/zarvo"
[[ -x "$program" ]] || { echo "no program installed at $program" >&2; exit 1; }
for file in share/zarvo/sounds/in.wav share/zarvo/sounds/hongbao.wav share/zarvo/emoticons/EmojiOne.zip \
            share/applications/zarvo.desktop; do
    [[ -s "$prefix/$file" ]] || { echo "not installed: $file" >&2; exit 1; }
done

start_client "$program" client
wait_for_line "$work/client.log" "emoticon pack in" 30
line="$(grep -m1 'emoticon pack in' "$work/client.log")"
echo "$line"
for expected in "$prefix/share/zarvo/emoticons" "$prefix/share/zarvo/sounds/in.wav" "$prefix/share/zarvo/sounds/hongbao.wav"; do
    [[ "$line" == *"$expected"* ]] || { echo "the installed copy did not find $expected beside itself" >&2; exit 1; }
done
[[ "$line" != *"$build"* ]] || { echo "the installed copy used the build tree" >&2; exit 1; }
wait_for_line "$work/client.log" "launched: the window shows" 60
end_client "$pid" "$work/client.log"
pid=""
echo "installed copy: found its files and ended cleanly"
