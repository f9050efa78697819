#!/usr/bin/env bash
# Half an hour of play through the town and ten depths (session --long), twice with one seed side by side:
# both print the same, heap figures aside; every depth down to the tenth is entered, the potion seller
# trades, the game is saved and continued and a fallen hero is taken up again from his last save, every
# save the game wrote read back (the session stops on the first it refuses); and the live heap peaks at the
# end within a tenth of its peak over the first five minutes.
set -euo pipefail
session=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$session" --long --seed 5 >"$out/first" 2>"$out/first.log" &
first_pid=$!
"$session" --long --seed 5 >"$out/second" 2>"$out/second.log" &
second_pid=$!
for run in first second; do
    pid=${run}_pid
    if ! wait "${!pid}"; then
        echo "FAIL: the $run long session stopped:" >&2
        grep -v '^Done Deleting' "$out/$run.log" >&2 || true
        tail -n 20 "$out/$run" >&2
        exit 1
    fi
done
if ! diff <(grep -v '^memory ' "$out/first") <(grep -v '^memory ' "$out/second") >"$out/diff"; then
    echo "FAIL: two long sessions of one seed differ:" >&2
    cat "$out/diff" >&2
    exit 1
fi
played=$(<"$out/first")
for depth in $(seq 0 10); do
    if ! grep -q "^ *[0-9]* depth $depth level " <<<"$played"; then
        echo "FAIL: depth $depth was never entered:" >&2
        echo "$played" >&2
        exit 1
    fi
done
for what in 'trade bought [A-Z]' 'reload depth 5 ' 'reload depth 10 ' '^played 1[89][0-9][0-9] s'; do
    if ! grep -q "$what" <<<"$played"; then
        echo "FAIL: the long session shows no '$what':" >&2
        echo "$played" >&2
        exit 1
    fi
done
read -r early whole < <(sed -n 's/^memory peak \([0-9]*\) KB in the first 300 s, \([0-9]*\) KB in all$/\1 \2/p' <<<"$played")
if [ -z "${whole:-}" ] || [ "$((whole * 10))" -gt "$((early * 11))" ]; then
    echo "FAIL: the heap grew past a tenth over its peak of the first five minutes: $(grep '^memory' <<<"$played")" >&2
    exit 1
fi
echo "PASS: half an hour through the town and ten depths repeats itself, its saves read back and its heap stays at ${whole} KB (${early} KB after five minutes)"
