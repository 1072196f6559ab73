#!/usr/bin/env bash
# Every C++ file the repository tracks is laid out as .clang-format says, so the file
# stays a true description of the code: a failure names the files and shows the change.
set -u
cd "$1" || exit 2
command -v clang-format >/dev/null || { echo "clang-format is missing: bash scripts/setup.sh installs it"; exit 1; }
failed=0
while IFS= read -r file; do
  if ! clang-format --style=file "$file" | cmp -s - "$file"; then
    echo "not formatted: $file"
    clang-format --style=file "$file" | diff -u "$file" - | head -n 20
    failed=1
  fi
done < <(git ls-files '*.cpp' '*.h')
[ "$failed" -eq 0 ] && echo "every C++ file is formatted as .clang-format says"
exit "$failed"
