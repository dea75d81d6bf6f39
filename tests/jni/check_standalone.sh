#!/usr/bin/env bash
# The phone host library stands alone: it needs nothing from the system but
# the C library family (and the GL and EGL libraries a phone gives every
# application), carries no symbol table or debug information, aligns every
# load segment to 16 KB, and, given MAX_BYTES, is at most that large.
# usage: check_standalone.sh LIB [MAX_BYTES]
set -euo pipefail
lib="$1"
max="${2:-}"
bad=0
needed=$(readelf -dW "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for n in $needed; do
  case "$n" in
    libc.so.* | libm.so.* | libdl.so.* | libpthread.so.* | librt.so.* | ld-linux*.so.* | \
      libGLESv2.so* | libEGL.so*) ;;
    *) echo "needs $n, which a phone does not give an application"; bad=1 ;;
  esac
done
sections=$(readelf -SW "$lib")
for s in .symtab .strtab .debug_info .debug_line; do
  if grep -q " $s " <<<"$sections"; then echo "not stripped: it has $s"; bad=1; fi
done
while read -r align; do
  if (( align < 16384 )); then echo "a load segment is aligned to $align bytes, not 16 KB"; bad=1; fi
done < <(readelf -lW "$lib" | awk '$1 == "LOAD" { print $NF }')
size=$(stat -c %s "$lib")
if [ -n "$max" ] && (( size > max )); then echo "$size bytes, more than $max"; bad=1; fi
echo "needs: $(echo $needed); $size bytes${max:+ (at most $max)}"
exit $bad
