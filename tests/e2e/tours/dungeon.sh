#!/usr/bin/env bash
# A player's tour of the dungeon: from a new game's town the console's "descend" asks to go down and "Yes"
# enters depth 1, whose entry saves; the journal (J) shows the count of monsters defeated; a cellar rat made
# by the console comes for the hero and a held click swept round him attacks it until it dies, and the
# journal's count has changed; clay golems from the console then kill the hero, the "OK" under the death
# notice brings up Dorn's revival, its first offer revives him where he fell, and the save written when the
# window closes holds him alive at depth 1.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/common.bash"
source "$(dirname "${BASH_SOURCE[0]}")/../support/tour.bash"
tour_begin dungeon "$1"
e2e_require_session
save=$TOUR_FOLDER/SAVE/0.DSG

# The pop-ups (the question, the death notice) as e2e_shows_popup sees them; the value of "Monsters
# Defeated" in the journal.
readonly popup_box="290 335 190 60"
readonly defeated_box="840 310 80 26"
# The journal's count of monsters defeated as a picture of its own.
defeated_count()
{
    local x=$((840 * 640 / 1024)) y=$((310 * 480 / 768)) w=$((80 * 640 / 1024)) h=$((26 * 480 / 768))
    tour_press j
    tour_shot
    convert "$TOUR_SHOT" -crop "${w}x${h}+${x}+${y}" +repage "$1"
    tour_press Escape
}

tour_step "the new game's town"
e2e_start_in_town "$TOUR_GAME"

tour_step "the console's descend asks to go down, and Yes enters depth 1"
entry=$(stat -c %i "$save")
tour_console "descend"
tour_wait_until "the question to go down" "$popup_box" e2e_shows_popup
tour_click 424 460
e2e_wait_for_file "$E2E_PID" "$save" "$entry" || tour_fail "the whole window" "no level entry saved"
description=$("$E2E_SESSION" --save "$save") || tour_fail "none" "the entry save does not read"
grep -q '^save depth 1 ' <<<"$description" || tour_fail "none" "the entry save is not of depth 1: $description"
defeated=$(sed -n 's/^save life .* defeated \([0-9]*\)$/\1/p' <<<"$description")

tour_step "a cellar rat from the console is killed by a held click swept round the hero"
defeated_count "$TOUR_OUTPUT/defeated-before.png"
tour_console "cellar rat"
read -r hero_x hero_y <<<"$(e2e_window_point 0 0 0 1 0)"
changed=0
for attempt in 1 2 3 4 5 6; do
    xdotool mousemove --window "$E2E_WINDOW" "$hero_x" $((hero_y - 40))
    xdotool mousedown 1
    # Round the hero twice a second for a few seconds: the rat at his side passes under the pointer.
    for step in $(seq 0 47); do
        angle=$((step * 30))
        read -r px py <<<"$(awk -v a="$angle" -v x="$hero_x" -v y="$hero_y" 'BEGIN {
            r = 40 + (a / 360 % 3) * 15; printf "%d %d\n", x + r * cos(a * 3.14159 / 180), y + r * sin(a * 3.14159 / 180) }')"
        xdotool mousemove --window "$E2E_WINDOW" "$px" "$py"
        sleep 0.08
    done
    xdotool mouseup 1
    defeated_count "$TOUR_OUTPUT/defeated-after.png"
    # The count's digits are a dozen pixels high in the small window: one changed to another differs in a
    # score of pixels or fewer, and the same digits again in none.
    changed=$(e2e_pixels_differing "$TOUR_OUTPUT/defeated-before.png" "$TOUR_OUTPUT/defeated-after.png")
    [ "$changed" -gt 4 ] && break
done
[ "$changed" -gt 4 ] || tour_fail "$defeated_box" "the journal's count of monsters defeated never changed"

tour_step "clay golems from the console kill the hero and the death notice comes"
for _ in 1 2 3 4; do
    tour_console "clay golem"
done
# The death notice's one button, "OK", stands in the middle below its line, where the question to go up
# (the swept clicks may have walked the hero onto the stairs) has the gap between its "Yes" and "No".
readonly ok_box="496 452 32 12"
readonly no_box="584 452 32 12"
button()
{
    local r g b
    read -r r g b <<<"$1"
    [ "$r" -gt 90 ] && [ "$r" -gt $((b + 30)) ]
}
noticed=""
for second in $(seq 1 60); do
    tour_shot
    if e2e_shows_popup "$TOUR_SHOT"; then
        if button "$(e2e_mean_colour "$TOUR_SHOT" $ok_box)"; then
            noticed=yes
            break
        fi
        # Not the notice: the hero stays down here.
        button "$(e2e_mean_colour "$TOUR_SHOT" $no_box)" && tour_click 600 460
    fi
    [ $((second % 15)) -eq 0 ] && tour_console "clay golem"
    sleep 0.5
done
[ -n "$noticed" ] || tour_fail "$popup_box" "no death notice while the golems had the hero"

tour_step "OK brings up Dorn's revival and its first offer revives the hero where he fell"
tour_click 512 460
# The world is no longer drawn behind the dialog, which fades in from black over 2.55 s of the game's time
# with its offers and buttons drawn over the fade from the first frame.
tour_wait_until "Dorn's revival" "16,140 180x300 and 72,500 30x16" e2e_shows_revival
tour_click 136 512
entry=$(stat -c %i "$save")
tour_close_game
[ "$(stat -c %i "$save")" != "$entry" ] || tour_fail "none" "closing the window wrote no save: the hero was not alive"
description=$("$E2E_SESSION" --save "$save") || tour_fail "none" "the last save does not read"
life=$(sed -n 's/^save life \([0-9]*\) .*/\1/p' <<<"$description")
grep -q '^save depth 1 ' <<<"$description" && [ -n "$life" ] && [ "$life" -gt 0 ] ||
    tour_fail "none" "the save does not hold the hero alive at depth 1: $description"
now=$(sed -n 's/^save life .* defeated \([0-9]*\)$/\1/p' <<<"$description")
[ -n "$now" ] && [ "$now" -gt "$defeated" ] ||
    tour_fail "none" "the journal's count of monsters defeated went from $defeated to $now: $description"
e2e_expect_no_missing_files "$TOUR_FOLDER/game.log" || tour_fail "none" "files missing"
echo "PASS: down by the console, a rat killed by clicks, the journal counting it, killed by golems and revived by Dorn at depth 1 with $life life"
