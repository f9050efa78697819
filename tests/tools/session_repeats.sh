#!/usr/bin/env bash
# The headless session prints the same event log and save digest on two runs of one seed, enters every
# depth down to the third, strikes blows, reads back a save holding what the fight earned, tells what the
# continued game's own save changed (nothing the rules do not explain), and another seed plays another game.
set -euo pipefail
session=$1
# The four plays are independent processes in folders of their own: run side by side, the test takes the
# time of the longest instead of all three, which a sanitizer build on a busy machine needs.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$session" --seed 8 >"$out/first" &
first_pid=$!
"$session" --seed 8 >"$out/second" &
second_pid=$!
"$session" --seed 7 --seconds 10 >"$out/other" &
other_pid=$!
"$session" --seed 4 --seconds 20 >"$out/walled" &
walled_pid=$!
for pid in "$first_pid" "$second_pid" "$other_pid" "$walled_pid"; do
    if ! wait "$pid"; then
        echo "FAIL: a session run failed" >&2
        exit 1
    fi
done
first=$(<"$out/first")
second=$(<"$out/second")
if [ "$first" != "$second" ]; then
    echo "FAIL: two runs of one seed differ:" >&2
    diff <(echo "$first") <(echo "$second") >&2 || true
    exit 1
fi
for depth in 0 1 2 3; do
    if ! grep -q "^enter depth $depth " <<<"$first"; then
        echo "FAIL: depth $depth was not entered" >&2
        exit 1
    fi
done
if ! grep -q '^save digest [0-9a-f]\{16\}$' <<<"$first" || ! grep -q '^reload depth 3 ' <<<"$first"; then
    echo "FAIL: the save was not written and read back at depth 3:" >&2
    echo "$first" >&2
    exit 1
fi
# The hero of this seed lives through the fight: the save read back holds what it earned.
earned=$(grep ' hero life ' <<<"$first" | tail -n 1 | sed 's/.* experience \([0-9]*\) .*/\1/')
if [ -z "$earned" ] || ! grep -q "^reload depth 3 level [0-9]* experience $earned " <<<"$first"; then
    echo "FAIL: the save read back does not hold the experience earned in the fight:" >&2
    echo "$first" >&2
    exit 1
fi
# The continued game saves again on entering, with no time passed: only what the rules explain may differ
# (lists laid back the other way round, followers placed afresh, items turned afresh, held items posed).
unexplained=$(grep '^reload changed' <<<"$first" |
    grep -E 'its record|themselves|switches|explored|no longer|newly|first stored|snapshots' || true)
if [ -n "$unexplained" ] || ! grep -q '^reload changed' <<<"$first"; then
    echo "FAIL: the continued game's save changed what no rule explains, or the change was not told:" >&2
    echo "$first" >&2
    exit 1
fi
other=$(<"$out/other")
# The fight lands: the hero of this seed strikes, and so does the one of seed 7, who arrives in a room whose
# nearest foes lie beyond a corner and behind barrels, and once stood before them for good; its short run is
# also the other seed, which plays another game.
if ! grep -q '^ *[0-9.]* swing ' <<<"$first"; then
    echo "FAIL: the hero never struck a blow:" >&2
    echo "$first" >&2
    exit 1
fi
if ! grep -q '^ *[0-9.]* swing ' <<<"$other"; then
    echo "FAIL: the hero of seed 7 never struck a blow in ten seconds:" >&2
    echo "$other" >&2
    exit 1
fi
# The hero of seed 4 arrives in a corridor whose nearest foes lie behind a wall, a long walk round that
# two barrels shut: he once stood at the wall for good; now he walks round, breaks them and strikes.
if ! grep -q '^ *[0-9.]* swing [^-]' "$out/walled"; then
    echo "FAIL: the hero of seed 4 never struck a foe in twenty seconds:" >&2
    cat "$out/walled" >&2
    exit 1
fi
if [ "$(grep '^enter depth 1 ' <<<"$other")" = "$(grep '^enter depth 1 ' <<<"$first")" ]; then
    echo "FAIL: another seed entered the same first depth" >&2
    exit 1
fi
echo "PASS: the headless session repeats itself byte for byte"
