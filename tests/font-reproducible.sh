#!/usr/bin/env bash
# The glyph font built twice from the same source is the same bytes as the build's own.
set -euo pipefail
python=$1 source=$2 compiler=$3 built=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$python" "$compiler" "$source" "$scratch/again.otf" 2>/dev/null
cmp "$scratch/again.otf" "$built"
echo "the font rebuilt from $source is identical"
