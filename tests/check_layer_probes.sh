#!/usr/bin/env bash
# Builds each probe of tests/CMakeLists.txt in the build folder $1: a
# "+name" must compile, a "-name" must fail because its header is not found.
set -u
build="$1"
shift
fail=0
for p in "$@"; do
  name="${p:1}"
  out=$(cmake --build "$build" --target "$name" 2>&1)
  status=$?
  if [ "${p:0:1}" = "+" ]; then
    [ $status -eq 0 ] || { echo "FAIL: $name should compile:"; echo "$out" | tail -5; fail=1; }
  elif [ $status -eq 0 ]; then
    echo "FAIL: $name compiled: its layer reaches a header above it"; fail=1
  elif ! grep -q "No such file or directory\|file not found" <<<"$out"; then
    echo "FAIL: $name failed for another reason:"; echo "$out" | tail -5; fail=1
  else
    echo "ok: $name does not see its header"
  fi
done
exit $fail
