#!/usr/bin/env bash
# Sets up this machine, builds Velomarin and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
# Said before the set-up and the build, which take minutes: the window needs a desktop.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display is set (neither DISPLAY nor WAYLAND_DISPLAY): run it in a desktop session;" >&2
  echo "  to build and test without one: ./scripts/test.sh" >&2
  exit 1
fi
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target velomarin
exec ./build/velomarin
