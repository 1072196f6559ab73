#!/usr/bin/env bash
# The glyph font built twice from the same sources is the same bytes as the build's own,
# and the build says nothing a newcomer could take for a fault: no error or warning line.
set -euo pipefail
python=$1 compiler=$2 built=$3
shift 3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$python" "$compiler" "$@" "$scratch/again.otf" >"$scratch/log" 2>&1
if grep -Ei 'error|warning|failed|nan value' "$scratch/log"; then
  echo "the font build printed the lines above"
  exit 1
fi
cmp "$scratch/again.otf" "$built"
echo "the font rebuilt from $* is identical, its log clean"
