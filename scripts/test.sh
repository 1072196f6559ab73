#!/usr/bin/env bash
# Sets up this machine, builds Velomarin and runs every test: once in a normal build and
# once more with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# ctest keeps the output of passing tests to itself: say what was skipped, and why.
python3 scripts/skips.py build "the tests"

echo "== again under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELOMARIN_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
# Any report fails the run; Qt's own allocations at exit are not ours to judge.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
python3 scripts/skips.py build-sanitize "the tests under the sanitizers"
