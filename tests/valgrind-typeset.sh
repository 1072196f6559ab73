#!/usr/bin/env bash
# The headless typesetter sets a 1,000-character line under memcheck: no error, no
# definite leak.
set -euo pipefail
typesetter=$1 keys=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
characters=$(/usr/bin/python3 "$(dirname "$0")/../words/keys.py" characters "$keys")
line=$(CHARACTERS=$characters /usr/bin/python3 -c '
import os, random
random.seed(7)
characters = os.environ["CHARACTERS"]
print("".join("  " if random.random() < 0.1 else random.choice(characters) for _ in range(1000)), end="")')
XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch valgrind --error-exitcode=1 --leak-check=full \
  --errors-for-leak-kinds=definite --show-leak-kinds=definite -q \
  "$typesetter" -o "$scratch/line.png" "$line"
test -s "$scratch/line.png"
echo "memcheck: no errors, no definite leaks"
