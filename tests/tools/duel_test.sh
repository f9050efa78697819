#!/usr/bin/env bash
# The duel program: one seed prints the same bytes twice, another seed differs, and the log holds swings,
# hits, misses and a death followed by its reward. Its rat is made as the game makes one, so it bites with
# exactly the attacks its template in the content folder (the second argument) gives it.
set -euo pipefail
duel="$1"
content="$2"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$duel" --seed 42 --seconds 60 >"$out/a"
"$duel" --seed 42 --seconds 60 >"$out/b"
"$duel" --seed 7 --seconds 60 >"$out/c"
cmp "$out/a" "$out/b"
! cmp -s "$out/a" "$out/c"
for event in swing hit miss death; do
    grep -q " $event " "$out/a" || { echo "no $event in the duel's log"; cat "$out/a"; exit 1; }
done
# The second grep reads its input whole: one that stopped at the first match would leave the first writing
# into a closed pipe, and pipefail would then fail the test on a log that shows the reward.
grep -A1 " death " "$out/a" | grep " reward " >/dev/null || { echo "no reward after the death"; cat "$out/a"; exit 1; }
# awk reads the file itself: one that left a pipe early would kill its writer, and under pipefail the
# assignment would then end the script with nothing said.
bites=$(awk '{ sub(/\r$/, "") } /<NAME>:Cellar Rat$/ { rat = 1 }
    rat && /\[UNARMED_ATTACK\]/ { n++ } rat && /\[\/MONSTER\]/ { exit } END { print n + 0 }' \
    "$content/MONSTERS/monsters.dat")
if [ "$bites" -lt 1 ] || ! head -n 1 "$out/a" | grep -q "^rat Cellar Rat life [0-9]* bites $bites$"; then
    echo "the rat does not bite with its template's $bites attacks: $(head -n 1 "$out/a")"
    exit 1
fi
# A bad argument is refused with the usage line.
if "$duel" --seconds -1 2>/dev/null; then
    echo "a negative duration was taken"
    exit 1
fi
