#!/usr/bin/env bash
# Makes the README's example pictures with the typesetter itself.
# usage: scripts/make-docs-pictures.sh [TYPESETTER [FOLDER]]   (default build/velomarin-typeset, docs)
set -euo pipefail
root=$(dirname "$0")/..
typesetter=${1:-$root/build/velomarin-typeset}
folder=${2:-$root/docs}
mkdir -p "$folder"
"$typesetter" --size 50 --fg '#e6e6e6' --bg '#1e1f22' -o "$folder/dark.png" 'toki pona. mi moku'
printf 'mi moku\nsina lape\n' | "$typesetter" --size 40 --transparent --fg '#2060c0' --align center \
  -o "$folder/transparent.png"
