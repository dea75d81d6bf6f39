#!/usr/bin/env bash
# The phone host library exports the JVM's entry point and nothing else.
set -euo pipefail
lib="$1"
exported=$(nm -D --defined-only "$lib" | awk 'NF >= 3 { print $3 }' | sort)
if [ "$exported" != "JNI_OnLoad" ]; then
  echo "exported symbols besides JNI_OnLoad:"; echo "$exported"; exit 1
fi
echo "exports: JNI_OnLoad"
