#!/usr/bin/env bash
# Without a display: the window says why and ends with 0, whether none is set or the one
# named can't be reached; run.sh says so before it builds anything and ends with 1.
set -u
program=$1
source=$2
failed=0

expect() { # name, wanted status, wanted words, command...
  local name=$1 wanted=$2 words=$3
  shift 3
  local said status
  said=$("$@" 2>&1)
  status=$?
  if [ "$status" -ne "$wanted" ] || ! grep -q -- "$words" <<<"$said"; then
    echo "FAIL $name: exit $status (wanted $wanted), said: $said"
    failed=$((failed + 1))
  else
    echo "PASS $name"
  fi
}

expect "no display set" 0 "neither DISPLAY nor WAYLAND_DISPLAY" \
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program"
# No X server answers on a display number this high.
expect "a display that can't be reached" 0 "could not connect to display :65000" \
  env -u WAYLAND_DISPLAY DISPLAY=:65000 QT_QPA_PLATFORM=xcb "$program"
# A copy of the script in a folder of its own: were it to go on, it would find no setup
# script to run and no tree to build, and end with another status and words.
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
mkdir "$copy/scripts"
cp "$source/scripts/run.sh" "$copy/scripts/"
expect "run.sh with no display set" 1 "no display is set" env -u DISPLAY -u WAYLAND_DISPLAY bash "$copy/scripts/run.sh"

echo "$((3 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
