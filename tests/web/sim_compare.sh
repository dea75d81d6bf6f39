#!/usr/bin/env bash
# The scenario scripts give the same output from the web build's headless
# form (lanes-sim compiled to wasm, run by node) as from the native lanes-sim.
# Both run at one fixed device time; the temporary data folders' names are
# the only text allowed to differ.
# usage: sim_compare.sh NATIVE_LANES_SIM WEB_LANES_SIM_JS SCENARIO_DIR
set -uo pipefail
native="$1" web="$2" dir="$3"
now=2026-12-23T09:00:00
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
normalise() { sed -E 's#(/tmp|'"${TMPDIR:-/tmp}"')/[^/" ]+#<temp>#g'; }
pass=0 fail=0
for script in "$dir"/*.sim; do
    name=$(basename "$script" .sim)
    read -r -a opts < <(head -1 "$script" | sed -n 's/^# options: //p')
    "$native" "${opts[@]}" --now "$now" "$script" 2>&1 | normalise >"$work/$name.native"
    node "$web" "${opts[@]}" --now "$now" "$script" 2>&1 | normalise >"$work/$name.web"
    if [ -s "$work/$name.native" ] && cmp -s "$work/$name.native" "$work/$name.web"; then
        pass=$((pass + 1))
    else
        fail=$((fail + 1))
        echo "FAIL $name: the web build's lanes-sim differs from the native one"
        diff <(tr ',' '\n' <"$work/$name.native") <(tr ',' '\n' <"$work/$name.web") | head -20
    fi
done
echo "web sim: $pass passed, $fail failed"
[ "$fail" -eq 0 ]
