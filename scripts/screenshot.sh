#!/usr/bin/env bash
# Re-makes docs/screenshot.png, the window as the README and the metainfo show it: the
# end-to-end run keeps a picture of the window with a typed line and its preview.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target velomarin
ctest --test-dir build --output-on-failure -R '^end_to_end$'
mkdir -p docs
cp build/e2e-artefacts/picture-window.png docs/screenshot.png
echo "docs/screenshot.png re-made from build/e2e-artefacts/picture-window.png"
