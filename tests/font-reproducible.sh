#!/usr/bin/env bash
# The glyph font built twice from the same sources is the same bytes as the build's own.
set -euo pipefail
python=$1 compiler=$2 built=$3
shift 3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$python" "$compiler" "$@" "$scratch/again.otf" 2>/dev/null
cmp "$scratch/again.otf" "$built"
echo "the font rebuilt from $* is identical"
