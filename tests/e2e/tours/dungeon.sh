#!/usr/bin/env bash
# A player's tour of the dungeon: from a new game's town, where the console's "god" makes the hero stronger,
# its "descend" asks to go down and "Yes" enters depth 1, whose entry saves. The journal (J) shows the count
# of monsters defeated; a chest mimic made by the console wakes and comes for the hero, and a held click
# swept round him attacks it until it dies, and the journal's count has changed. A mimic always carries a
# find: Alt shows its name over it where it fell and a click under the name has the hero take it, which the
# save of depth 2 (the console's "descend" again) holds among his things. The console's "ascend" brings him
# up beside depth 1's stairs down: a click under their plate asks to go down, and "Yes" enters depth 2.
# Clay golems from the console then kill the hero, the "OK" under the death notice brings up Dorn's revival,
# its first offer revives him where he fell, and the save written when the window closes holds him alive at
# depth 2.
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
# Whether a question or a notice comes up within the seconds given; its picture is kept as the last.
popup_within()
{
    local status=0
    TOUR_SHOT=$(e2e_wait_for_picture "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER" "$1" e2e_shows_popup) || status=1
    [ -z "$TOUR_SHOT" ] || cp "$TOUR_SHOT" "$TOUR_OUTPUT/last.bmp"
    return "$status"
}
# A picture of what the hero carries: the inventory window open and the pointer resting on the bar.
carried_picture()
{
    tour_press i
    tour_rest_pointer
    cp "$TOUR_SHOT" "$1"
    tour_press Escape
}
# Whether the inventory window or the belt (window pixels) shows more than in carried-before.bmp.
readonly carried_boxes=("330 30 300 360" "233 448 177 30")
carries_more()
{
    local box
    carried_picture "$TOUR_OUTPUT/carried-after.bmp"
    for box in "${carried_boxes[@]}"; do
        [ -n "$(tour_changed_box "$TOUR_OUTPUT/carried-before.bmp" "$TOUR_OUTPUT/carried-after.bmp" $box)" ] &&
            return 0
    done
    return 1
}
# Whether a plate ("x y w h") is of a size ("w h") within two pixels; the sizes of the plates tried; the
# first plate of TOUR_PLATES (nearest first) of the size given and not tried, or of no size tried, false when
# there is none.
sized()
{
    local w h want_w want_h
    read -r _ _ w h <<<"$1"
    read -r want_w want_h <<<"$2"
    [ $((w - want_w)) -le 2 ] && [ $((want_w - w)) -le 2 ] && [ $((h - want_h)) -le 2 ] && [ $((want_h - h)) -le 2 ]
}
tried=()
plate_of_size()
{
    local plate
    for plate in "${TOUR_PLATES[@]}"; do
        if sized "$plate" "$1" && ! tried_size "$plate"; then
            echo "$plate"
            return 0
        fi
    done
    return 1
}
tried_size()
{
    local size
    for size in "${tried[@]}"; do
        sized "$1" "$size" && return 0
    done
    return 1
}
untried_plate()
{
    local plate
    for plate in "${TOUR_PLATES[@]}"; do
        if ! tried_size "$plate"; then
            echo "$plate"
            return 0
        fi
    done
    return 1
}
# The hero's things as a save describes them, each "VALUE NAME" without its slot (an item taken may move to
# the place it is worn in), in order.
things() { sed -n 's/^item [0-9]* //p' <<<"$1" | sort; }

tour_step "the new game's town, where the console's god makes the hero ten levels stronger"
e2e_start_in_town "$TOUR_GAME"
# The packs of rats that wander the first depths would otherwise kill a new hero before the mimic does.
tour_console "god"

tour_step "the console's descend and Yes enter depth 1"
tour_travel "descend" 1
defeated=$(sed -n 's/^save life .* defeated \([0-9]*\)$/\1/p' <<<"$TOUR_SAVE")
carried=$(things "$TOUR_SAVE")

tour_step "a chest mimic from the console is killed by a held click swept round the hero"
defeated_count "$TOUR_OUTPUT/defeated-before.png"
carried_picture "$TOUR_OUTPUT/carried-before.bmp"
tour_console "chest mimic"
read -r hero_x hero_y <<<"$(e2e_window_point 0 0 0 1 0)"
changed=0
for attempt in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$E2E_WINDOW" "$hero_x" $((hero_y - 40))
    xdotool mousedown 1
    # Round the hero twice a second for a few seconds: the mimic at his side passes under the pointer.
    for step in $(seq 0 47); do
        angle=$((step * 30))
        read -r px py <<<"$(awk -v a="$angle" -v x="$hero_x" -v y="$hero_y" 'BEGIN {
            r = 40 + (a / 360 % 3) * 15; printf "%d %d\n", x + r * cos(a * 3.14159 / 180), y + r * sin(a * 3.14159 / 180) }')"
        xdotool mousemove --window "$E2E_WINDOW" "$px" "$py"
        sleep 0.08
    done
    xdotool mouseup 1
    # The swept clicks may have walked the hero onto the stairs: he stays on this depth.
    if popup_within 1; then
        tour_click 600 460
    fi
    defeated_count "$TOUR_OUTPUT/defeated-after.png"
    # The count's digits are a dozen pixels high in the small window: one changed to another differs in a
    # score of pixels or fewer, and the same digits again in none.
    changed=$(e2e_pixels_differing "$TOUR_OUTPUT/defeated-before.png" "$TOUR_OUTPUT/defeated-after.png")
    [ "$changed" -gt 4 ] && break
done
[ "$changed" -gt 4 ] || tour_fail "$defeated_box" "the journal's count of monsters defeated never changed"

tour_step "Alt shows the name of what the mimic dropped, and a click under it has the hero take it"
# A question still up from the swept clicks is answered first.
popup_within 1 && tour_click 600 460
# The nearest plate is tried first. The stairs' up ask to go up instead, and the hero stays; a find he
# takes shows in his inventory or on his belt. A plate that led elsewhere is known by its size from then
# on, the camera having followed the hero.
taken=""
for _ in 1 2 3 4 5; do
    tour_find_plates
    plate=$(untried_plate) || break
    read -r _ _ w h <<<"$plate"
    tried+=("$w $h")
    tour_click_below_plate "$plate" || continue
    for _ in 1 2 3 4; do
        if popup_within 2; then
            tour_click 600 460
            continue 2
        fi
        if carries_more; then
            taken=$plate
            break 2
        fi
    done
done
[ -n "$taken" ] || tour_fail "the whole window" "no plate near the hero led to what the mimic dropped"
tour_travel "descend" 2
found=$(comm -13 <(echo "$carried") <(things "$TOUR_SAVE"))
[ -n "$found" ] || tour_fail "none" "the hero took nothing the mimic dropped: $TOUR_SAVE"

tour_step "the console's ascend comes up beside depth 1's stairs down: a click under their plate asks to go down, and Yes enters depth 2"
tour_travel "ascend" 1
# The nearest plate that asks to go down when clicked; the hero stands beside the stairs, among whatever
# lies about there. "Descend Stairs" on its plate stands 96 x 27 pixels in the window, and is tried first.
asked=""
tried=()
for _ in 1 2 3 4; do
    tour_find_plates
    plate=$(plate_of_size "96 27") || plate=$(untried_plate) || break
    read -r _ _ w h <<<"$plate"
    tried+=("$w $h")
    tour_click_below_plate "$plate" || continue
    if popup_within 15; then
        asked=yes
        break
    fi
done
[ -n "$asked" ] || tour_fail "the whole window" "no plate near the hero led to the question to go down"
tour_yes_to_depth 2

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
grep -q '^save depth 2 ' <<<"$description" && [ -n "$life" ] && [ "$life" -gt 0 ] ||
    tour_fail "none" "the save does not hold the hero alive at depth 2: $description"
now=$(sed -n 's/^save life .* defeated \([0-9]*\)$/\1/p' <<<"$description")
[ -n "$now" ] && [ "$now" -gt "$defeated" ] ||
    tour_fail "none" "the journal's count of monsters defeated went from $defeated to $now: $description"
e2e_expect_no_missing_files "$TOUR_FOLDER/game.log" || tour_fail "none" "files missing"
echo "PASS: down by the console, a mimic killed by clicks, the journal counting it, its $(head -n 1 <<<"$found" | cut -d' ' -f2-) taken, up by the console and down the stairs, killed by golems and revived by Dorn at depth 2 with $life life"
