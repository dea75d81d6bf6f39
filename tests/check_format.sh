#!/usr/bin/env bash
# Every C++ source of the tree is as .clang-format lays it out: names each
# file that differs (clang-format -i FILE mends it).
set -u
root="$1"
cd "$root" || exit 2
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 1; }
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null)
[ -n "$files" ] || files=$(find engine game scene app platform tests bench fuzz -name '*.cpp' -o -name '*.h')
bad=0
for f in $files; do
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f"
    bad=1
  fi
done
[ $bad = 0 ] && echo "the tree is formatted"
exit $bad
