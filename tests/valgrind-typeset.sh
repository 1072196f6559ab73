#!/usr/bin/env bash
# The headless typesetter sets a 1,000-character line under memcheck: no error, no
# definite leak.
set -euo pipefail
typesetter=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
line=$(/usr/bin/python3 -c '
import random
random.seed(7)
units = list(range(0xDD00, 0xDD89)) + [0xDD90, 0xDD91, 0xDD92, 0xDD9C, 0xDD9D] + list(range(0xDDA0, 0xDDA7)) + [0xDDAE]
print("".join("  " if random.random() < 0.1 else chr(0xF1900 + random.choice(units) - 0xDD00) for _ in range(1000)), end="")')
XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch valgrind --error-exitcode=1 --leak-check=full \
  --errors-for-leak-kinds=definite --show-leak-kinds=definite -q \
  "$typesetter" -o "$scratch/line.png" "$line"
test -s "$scratch/line.png"
echo "memcheck: no errors, no definite leaks"
