#!/usr/bin/env bash
# A player's tour of a retirement: a hero who has seen the master quest through (the console cannot finish
# it, so his save is the format writer's: the ring to hand on in his pack, the elder ten steps north) is
# continued from the main menu, gains ten levels by the console's "god", walks to the elder by a click on
# him, answers his greeting with "Yes", lays the ring in the retirement's slot with a Shift-click on it in
# the pack and retires. The farewell comes; "Create Descendent" leads through the descendant's difficulty,
# name and pet to the two intro pages and into the town, whose entry writes the descendant's own save: the
# next generation, a level up, with the ring; the retired hero's save keeps him at his eleven levels,
# retired, without it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/common.bash"
source "$(dirname "${BASH_SOURCE[0]}")/../support/tour.bash"
tour_begin retirement "$1"
e2e_require_session
[ -x "${E2E_VETERAN_SAVE:-}" ] || tour_fail "none" "E2E_VETERAN_SAVE does not name the save writer"
readonly retired_save=$TOUR_FOLDER/SAVE/0.DSG heir_save=$TOUR_FOLDER/SAVE/1.DSG
# The hero's place in the written save and the elder's marker, in the town's ground plane.
readonly hero_x=12 hero_z=5 elder_x=12 elder_z=15
# The stone of the confirm dialog left of its text; the question popup's stone above its slot; the slot
# itself; the farewell's "Create Descendent" left of its caption.
readonly dialog_box="290 335 190 60"
readonly question_box="150 280 210 30"
readonly slot_box="212 322 88 184"
readonly descendant_box="740 662 40 12"

describe()
{
    "$E2E_SESSION" --save "$1" || tour_fail "none" "$1 does not read"
}

bronze()
{
    local r g b
    read -r r g b <<<"$1"
    [ "$r" -gt 30 ] && [ "$r" -gt $((2 * b)) ]
}

tour_step "the veteran's save is continued into the town"
mkdir -p "$TOUR_FOLDER/SAVE"
"$E2E_VETERAN_SAVE" "$retired_save" || tour_fail "none" "the veteran's save could not be written"
e2e_start_in_town "$TOUR_GAME"

tour_step "the elder is found by the ring at his feet"
# The elder stands within four units of his marker, and stays there: the yellow ring at his feet is the only
# yellow of the square there, so a black picture stands for the square without him. He is looked for before
# the levels come, whose yellow halos and rising texts would pull the ring's centre off him.
read -r marker_x marker_y <<<"$(e2e_window_point $hero_x $hero_z $elder_x 0 $elder_z)"
read -r _ head_y <<<"$(e2e_window_point $hero_x $hero_z $elder_x 3 $elder_z)"
convert -size 640x480 xc:black "$TOUR_OUTPUT/black.png"
# Leaves the ring's centre in ring_x and ring_y when the picture shows it.
elder_ring()
{
    read -r ring_x ring_y <<<"$(e2e_ring_centre "$1" "$TOUR_OUTPUT/black.png" "$marker_x" "$marker_y" 72 57)"
    [ -n "${ring_y:-}" ]
}
tour_wait_until "the ring at the elder's feet" "around $marker_x,$marker_y of the window" elder_ring

tour_step "the console's god gives the hero ten levels"
tour_console "god"

tour_step "a click on the elder walks the hero to him and he greets him"
tour_click $((ring_x * 1024 / 640)) $(((ring_y - (marker_y - head_y)) * 768 / 480))
tour_wait_for_box "the elder's greeting" e2e_is_stone $dialog_box
tour_click 424 460

tour_step "the ring laid in the retirement's slot with Shift, and Retire"
tour_wait_for_box "the question of the heirloom" e2e_is_stone $question_box
empty_slot=$TOUR_OUTPUT/slot-empty.bmp
cp "$TOUR_SHOT" "$empty_slot"
xdotool keydown --window "$E2E_WINDOW" Shift_L
tour_click 551 402
tour_shot
xdotool keyup --window "$E2E_WINDOW" Shift_L
tour_shot
[ "$(e2e_region_differing "$empty_slot" "$TOUR_SHOT" $slot_box)" -gt 100 ] ||
    tour_fail "$slot_box" "the ring did not come into the slot"
tour_click 256 532

tour_step "the farewell offers Create Descendent once it has faded in"
tour_wait_for_box "the farewell's Create Descendent" bronze $descendant_box
tour_click 852 674

tour_step "the descendant's road into the town"
e2e_new_game_road "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER" Heir Pup || tour_fail "the whole window" "the descendant's road broke off"
e2e_wait_for_file "$E2E_PID" "$heir_save" || tour_fail "the whole window" "the descendant's town wrote no save"
tour_shot
e2e_shows_new_game "$TOUR_SHOT" && tour_fail "the whole window" "the main menu shows, not the town"
tour_close_game

tour_step "the saves: the descendant one generation on with the ring, the retired hero without it"
heir=$(describe "$heir_save")
grep -q '^save hero "Heir" generation 1 ' <<<"$heir" && grep -q '^sheet level 2 ' <<<"$heir" &&
    grep -q '^item [0-9]* [0-9]* Copper Ring$' <<<"$heir" ||
    tour_fail "none" "the descendant's save is not of generation 1 at level 2 with the ring: $heir"
retired=$(describe "$retired_save")
grep -q '^save hero "Tester" generation -1 ' <<<"$retired" && grep -q '^sheet level 11 ' <<<"$retired" &&
    ! grep -q 'Copper Ring$' <<<"$retired" ||
    tour_fail "none" "the retired hero's save is not of a retired hero at level 11 without the ring: $retired"
e2e_expect_no_missing_files "$TOUR_FOLDER/game.log" || tour_fail "none" "files missing"
echo "PASS: ten levels by the console, retired at the elder with the ring, and the descendant of generation 1 starts in the town at level 2 with it"
