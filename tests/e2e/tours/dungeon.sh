#!/usr/bin/env bash
# A player's tour of the dungeon: from a new game's town, where the console's "god" makes the hero stronger,
# its "descend" asks to go down and "Yes" enters depth 1, whose entry saves. The journal (J) shows the count
# of monsters defeated; a chest mimic made by the console wakes and comes for the hero, and a held click
# swept round him attacks it until the journal's count has changed and nothing bites him any more (the
# console heals him between the rounds). A mimic always carries a find: Alt shows its name over it where it
# fell, a name none of the plates before the fight bore, and a click under the name has the hero take it,
# which the save of depth 2 (the console's "descend" again) holds among his things. The console's "ascend"
# brings him up beside depth 1's stairs down: a click under their plate asks to go down, and "Yes" enters
# depth 2.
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
# The pop-ups' buttons: the death notice's one, "OK", stands in the middle below its line, where the
# question (to go up or down) has the gap between its "Yes" and "No".
readonly ok_box="496 452 32 12"
readonly no_box="584 452 32 12"
button()
{
    local r g b
    read -r r g b <<<"$1"
    [ "$r" -gt 90 ] && [ "$r" -gt $((b + 30)) ]
}
shows_question() { e2e_shows_popup "$1" && button "$(e2e_mean_colour "$1" $no_box)"; }
shows_death_notice()
{
    e2e_shows_popup "$1" && button "$(e2e_mean_colour "$1" $ok_box)" && ! button "$(e2e_mean_colour "$1" $no_box)"
}
# Whether a question or a notice comes up within the seconds given; its picture is kept as the last.
popup_within()
{
    local status=0
    TOUR_SHOT=$(e2e_wait_for_picture "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER" "$1" e2e_shows_popup) || status=1
    [ -z "$TOUR_SHOT" ] || cp "$TOUR_SHOT" "$TOUR_OUTPUT/last.bmp"
    return "$status"
}
# Whether the question comes up within the seconds given; the death notice ends the tour at once, naming
# what the hero was doing (the question never comes to a dead hero).
question_within()
{
    popup_within "$1" || return 1
    shows_death_notice "$TOUR_SHOT" && tour_fail "$popup_box" "the hero died $2"
    shows_question "$TOUR_SHOT"
}
# The red of the hero's life on the heads-up bar, in pixels of a picture.
life_red()
{
    convert "$1[90x16+135+458]" +repage -fx 'u.r > 0.5 && u.g < 0.25' -format '%[fx:round(mean * w * h)]' info:
}
# Whether something still bites the hero: his life falls over a few pictures, with the pointer off the bar
# (its tooltip covers the bar's end, where a few bites show first).
bitten()
{
    local first
    xdotool mousemove --window "$E2E_WINDOW" 600 60
    tour_shot
    first=$(life_red "$TOUR_SHOT")
    for _ in 1 2 3 4 5 6; do
        tour_shot
        [ "$(life_red "$TOUR_SHOT")" -lt $((first - 8)) ] && return 0
    done
    return 1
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
# Whether a plate ("x y w h") is of a size ("w h") within two pixels; the sizes of the plates tried.
sized()
{
    local w h want_w want_h
    read -r _ _ w h _ <<<"$1"
    read -r want_w want_h <<<"$2"
    [ $((w - want_w)) -le 2 ] && [ $((want_w - w)) -le 2 ] && [ $((h - want_h)) -le 2 ] && [ $((want_h - h)) -le 2 ]
}
tried=()
tried_size()
{
    local size
    for size in "${tried[@]}"; do
        sized "$1" "$size" && return 0
    done
    return 1
}
# Plates side by side on one level make one box: a plate of the size given ("w h") may be either end of a
# box wider than it by more than a short name. The ends of the side not tried yet (the right first; a
# plate there that led elsewhere leaves the left), nearest first, into side_by_side, each "x y w h side".
side_by_side=()
tried_sides=()
ends_of_size()
{
    local want_w want_h plate x y w h
    read -r want_w want_h <<<"$1"
    side_by_side=()
    for plate in "${TOUR_PLATES[@]}"; do
        read -r x y w h <<<"$plate"
        [ "$w" -gt $((want_w + 30)) ] || continue
        [[ " ${tried_sides[*]} " == *" right "* ]] || side_by_side+=("$((x + w - want_w)) $y $want_w $h right")
        [[ " ${tried_sides[*]} " == *" left "* ]] || side_by_side+=("$x $y $want_w $h left")
    done
}
# Tries the plates given ("x y w h", or "x y w h side" for an end of a wider box) in turn, passing over those
# of a size or a side tried before: the first with something below it that answers the pointer is clicked
# (tour_click_below_plate), is tried from then on and stays in clicked. A plate where nothing answers leaves
# the hero standing and the plates where they were found, so the next is tried without looking again, up to
# five of them; it is tried from then on as well, with every plate of its size: the barrels the swept clicks
# broke keep their plates, all of one size, and nothing of them answers the pointer. False when none
# answers.
clicked=""
click_untried()
{
    local plate w h side looked=0
    clicked=""
    for plate in "$@"; do
        [ "$looked" -lt 5 ] || return 1
        read -r _ _ w h side <<<"$plate"
        if [ -n "$side" ]; then
            [[ " ${tried_sides[*]} " == *" $side "* ]] && continue
        else
            tried_size "$plate" && continue
        fi
        looked=$((looked + 1))
        echo "at ${SECONDS} s: the pointer goes down from the plate at $plate"
        if [ -n "$side" ]; then
            tried_sides+=("$side")
        else
            tried+=("$w $h")
        fi
        tour_click_below_plate "${plate% [lr]*}" || continue
        clicked=$plate
        return 0
    done
    return 1
}
# The sizes of the plates in view before the fight: the barrels, chests, stairs and gold lying about keep
# theirs wherever the camera stands, and what the mimic drops has a name of its own.
before=()
seen_before()
{
    local size
    for size in "${before[@]}"; do
        sized "$1" "$size" && return 0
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
tour_find_plates
for plate in "${TOUR_PLATES[@]}"; do
    read -r _ _ w h <<<"$plate"
    before+=("$w $h")
done
# Ten levels leave a hero who spends no points with little more life than before: the rats of depth 1 and
# the mimic's bites add up while the pictures are taken, so the console heals him before the fight and
# after each round of it, and again before each depth where more wait.
tour_console "heal"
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
    if question_within 1 "fighting the mimic"; then
        tour_click 600 460
    fi
    defeated_count "$TOUR_OUTPUT/defeated-after.png"
    # The count's digits are a dozen pixels high in the small window: one changed to another differs in a
    # score of pixels or fewer, and the same digits again in none.
    changed=$(e2e_pixels_differing "$TOUR_OUTPUT/defeated-before.png" "$TOUR_OUTPUT/defeated-after.png")
    tour_console "heal"
    # The first foe to fall may be a rat of the depth as well as the mimic: one that still bites the hero
    # (the mimic, or another rat) is at his side, and the swept clicks go on.
    [ "$changed" -gt 4 ] && ! bitten && break
done
[ "$changed" -gt 4 ] || tour_fail "$defeated_box" "the journal's count of monsters defeated never changed"

tour_step "Alt shows the name of what the mimic dropped, and a click under it has the hero take it"
# A question still up from the swept clicks is answered first.
question_within 1 "fighting the mimic" && tour_click 600 460
# The nearest plate of a size not in view before the fight is tried first, then the rest, nearest first.
# The stairs' up ask to go up instead, and the hero stays; a find he takes shows in his inventory or on his
# belt. A plate that led elsewhere is known by its size from then on, the camera having followed the hero.
taken=""
for _ in 1 2 3 4 5; do
    tour_find_plates
    new=()
    old=()
    for plate in "${TOUR_PLATES[@]}"; do
        if seen_before "$plate"; then
            old+=("$plate")
        else
            new+=("$plate")
        fi
    done
    click_untried "${new[@]}" "${old[@]}" || break
    for _ in 1 2 3 4; do
        if question_within 2 "looking for what the mimic dropped"; then
            tour_click 600 460
            continue 2
        fi
        if carries_more; then
            taken=$clicked
            break 2
        fi
    done
done
if [ -z "$taken" ]; then
    tour_shot
    shows_death_notice "$TOUR_SHOT" && tour_fail "$popup_box" "the hero died looking for what the mimic dropped"
    tour_fail "the whole window" "no plate near the hero led to what the mimic dropped"
fi
tour_console "heal"
tour_travel "descend" 2
found=$(comm -13 <(echo "$carried") <(things "$TOUR_SAVE"))
[ -n "$found" ] || tour_fail "none" "the hero took nothing the mimic dropped: $TOUR_SAVE"

tour_step "the console's ascend comes up beside depth 1's stairs down: a click under their plate asks to go down, and Yes enters depth 2"
tour_console "heal"
tour_travel "ascend" 1
# The nearest plate that asks to go down when clicked; the hero stands beside the stairs, among whatever
# lies about there. "Descend Stairs" on its plate stands 96 x 27 pixels in the window, and is tried first.
asked=""
tried=()
for _ in 1 2 3 4; do
    tour_find_plates
    ends_of_size "96 27"
    stairs_sized=()
    others=()
    for plate in "${TOUR_PLATES[@]}"; do
        if sized "$plate" "96 27"; then
            stairs_sized+=("$plate")
        else
            others+=("$plate")
        fi
    done
    click_untried "${stairs_sized[@]}" "${side_by_side[@]}" "${others[@]}" || break
    if question_within 15 "beside the stairs down of depth 1"; then
        asked=yes
        break
    fi
    # The plate led elsewhere and the hero walked off towards it, away from the stairs: he is brought back
    # beside them for the next try.
    tour_travel "descend" 2
    tour_travel "ascend" 1
done
[ -n "$asked" ] || tour_fail "the whole window" "no plate near the hero led to the question to go down"
tour_yes_to_depth 2

tour_step "clay golems from the console kill the hero and the death notice comes"
for _ in 1 2 3 4; do
    tour_console "clay golem"
done
noticed=""
for second in $(seq 1 60); do
    tour_shot
    if shows_death_notice "$TOUR_SHOT"; then
        noticed=yes
        break
    fi
    # The question to go up (the swept clicks may have walked the hero onto the stairs): he stays down here.
    shows_question "$TOUR_SHOT" && tour_click 600 460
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
