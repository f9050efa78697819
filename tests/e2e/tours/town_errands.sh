#!/usr/bin/env bash
# A player's errands in the town: from a new game's start a click on the widow walks the hero to her and she
# offers a quest, which "Accept" takes; a spell scroll of Spark made by the console lies beside him, Alt shows
# its name over it and a click there has him take it into his pack, where a right click reads it and he
# knows the spell; the active spell's button then holds Spark, and F1 pressed over it puts Spark on the
# first quick slot, which the button's caption names. Closing the window saves the hero with the quest and
# Spark on F1.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/common.bash"
source "$(dirname "${BASH_SOURCE[0]}")/../support/tour.bash"
tour_begin town_errands "$1"
e2e_require_session
save=$TOUR_FOLDER/SAVE/0.DSG

# The stone of the widow's offer above its text; the hero's pack, the active spell's button while the
# inventory covers the right half and the caption in its corner that names its quick slot (window pixels).
readonly offer_box="300 190 424 40"
readonly pack_box="329 236 300 120"
readonly spell_box="278 353 40 40" spell_x=298 spell_y=373
readonly caption_box="278 353 24 12"

# Whether a picture shows something new in the window box (x y w h) against the one given first; the
# caption's small letters only in a few pixels.
shows_new() { [ -n "$(tour_changed_box "$1" "$6" "$2" "$3" "$4" "$5")" ]; }
shows_caption() { [ "$(tour_pixels_differing "$1" "$6" "$2" "$3" "$4" "$5")" -gt 4 ]; }

tour_step "the new game's town"
e2e_start_in_town "$TOUR_GAME"
grep -q '^save quests 0$' <<<"$("$E2E_SESSION" --save "$save")" || tour_fail "none" "the new hero carries a quest"

tour_step "a click on the widow walks the hero to her, she offers a quest and Accept takes it"
tour_shot
read -r near_x near_y <<<"$(e2e_window_point 0 -10 -14 0 8)"
at=$(e2e_ring_near "$TOUR_SHOT" "$near_x" "$near_y")
[ -n "$at" ] || tour_fail "around $near_x,$near_y" "no one stands in a yellow ring near the widow's place"
read -r ring_x ring_y <<<"$at"
# Her body stands over the ring.
tour_click_pixel "$ring_x" $((ring_y - 12))
tour_wait_for_box "the widow's offer" e2e_is_stone $offer_box
tour_click 424 588
tour_expect "the offer after Accept" clear e2e_is_stone $offer_box

tour_step "the console's spell scroll is taken by a click under its name and read by a right click"
tour_press i
tour_rest_pointer
pack_before=$TOUR_OUTPUT/pack-before.bmp
cp "$TOUR_SHOT" "$pack_before"
tour_press Escape
tour_console "spell scroll of spark"
tour_pick_up "the spell scroll"
tour_press i
tour_rest_pointer
tour_wait_until "the scroll in the hero's pack" "$pack_box (window)" shows_new "$pack_before" $pack_box
read -r x y w h <<<"$(tour_changed_box "$pack_before" "$TOUR_SHOT" $pack_box)"
xdotool mousemove --window "$E2E_WINDOW" $((x + w / 2)) $((y + h / 2))
tour_shot
unread=$TOUR_OUTPUT/unread.bmp
cp "$TOUR_SHOT" "$unread"
tour_click_pixel $((x + w / 2)) $((y + h / 2)) 3
tour_wait_until "Spark on the active spell's button" "$spell_box (window)" shows_new "$unread" $spell_box

tour_step "F1 over the active spell's button puts Spark on the first quick slot"
xdotool mousemove --window "$E2E_WINDOW" $spell_x $spell_y
tour_shot
unassigned=$TOUR_OUTPUT/unassigned.bmp
cp "$TOUR_SHOT" "$unassigned"
tour_press F1
tour_wait_until "the caption F1 on the button" "$caption_box (window)" shows_caption "$unassigned" $caption_box
tour_press Escape

tour_step "closing the window saves the hero with the quest and Spark on F1"
e2e_close_game "$E2E_PID" "$E2E_WINDOW" || tour_fail "the whole window" "the game did not end with exit code 0"
E2E_PID=""
description=$("$E2E_SESSION" --save "$save") || tour_fail "none" "the save does not read"
grep -q '^save quests 1$' <<<"$description" || tour_fail "none" "the save holds no quest: $description"
grep -q '^save quick slot 1 Spark$' <<<"$description" || tour_fail "none" "Spark is not on F1: $description"
e2e_expect_no_missing_files "$TOUR_FOLDER/game.log" || tour_fail "none" "files missing"
echo "PASS: the widow's quest taken, the spell scroll taken and read, Spark on F1"
