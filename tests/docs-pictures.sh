#!/usr/bin/env bash
# The pictures in docs/ are those the script makes with the typesetter now: when the font
# or the typesetting changes, run scripts/make-docs-pictures.sh and commit the pictures.
# usage: docs-pictures.sh MAKE-SCRIPT TYPESETTER DOCS
set -euo pipefail
script=$1 typesetter=$2 docs=$3
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
bash "$script" "$typesetter" "$fresh"
for picture in "$fresh"/*.png; do
  name=$(basename "$picture")
  if ! cmp -s "$picture" "$docs/$name"; then
    echo "docs/$name is not what the typesetter makes now: run scripts/make-docs-pictures.sh" >&2
    exit 1
  fi
  echo "docs/$name: as made now"
done
