#!/usr/bin/env bash
# A player's trade in the town: a new game's hero walks across the square to the fisherman by the pond, a
# click on him brings his greeting and "Yes" his goods beside the hero's inventory; the hero's axe, taken from
# his hand, is dropped on the goods and sold (it goes on the fisherman's shelf, which the pictures show
# changing), a click on it there and one on a free cell of the hero's pack buy it back, and a click on it and
# one on the weapon's place equip it. Closing the window saves the hero with the axe in his hand and the gold
# less by the price less what the sale brought (an eighth of the price).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/common.bash"
source "$(dirname "${BASH_SOURCE[0]}")/../support/tour.bash"
tour_begin town_trade "$1"
e2e_require_session
save=$TOUR_FOLDER/SAVE/0.DSG

# The merchant's goods on the left half (window pixels); the stone under his grid; the hero's weapon place,
# a free cell of his pack for the axe (column 8, row 2: the kit fills the pack from its left) and a spot of
# his pack the pointer rests on while the goods are compared.
readonly goods_box="8 25 300 330"
readonly goods_stone_box="13 569 480 40"
readonly weapon_x=598 weapon_y=149
readonly cell_x=$((527 + 8 * 48 + 24)) cell_y=$((378 + 2 * 48 + 24))
readonly rest_x=$((527 + 9 * 48 + 24)) rest_y=$((378 + 3 * 48 + 24))

# The item lines of a save's description.
items_of() { "$E2E_SESSION" --save "$save" | grep '^item '; }

tour_step "the new game's town"
e2e_start_in_town "$TOUR_GAME"
entry=$("$E2E_SESSION" --save "$save") || tour_fail "none" "the town's entry save does not read"
gold=$(sed -n 's/^save depth 0 seed [0-9]* gold \([0-9]*\) hero .*/\1/p' <<<"$entry")
axe=$(sed -n 's/^item 3 \([0-9]*\) Light Handaxe$/\1/p' <<<"$entry")
[ -n "$gold" ] && [ -n "$axe" ] || tour_fail "none" "the new hero holds no Light Handaxe: $entry"

tour_step "across the square to the fisherman in two walks"
# To (-30, -5), then to (-60, 8), a few units from the fisherman's place at (-68, 15).
tour_click_pixel $(e2e_window_point 0 -10 -30 0 -5)
shot=$(e2e_wait_until_still "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER" 20000 "the first walk") ||
    tour_fail "the whole window" "the first walk never ended"
tour_click_pixel $(e2e_window_point -30 -5 -60 0 8)
shot=$(e2e_wait_until_still "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER" 20000 "the second walk") ||
    tour_fail "the whole window" "the second walk never ended"
cp "$shot" "$TOUR_OUTPUT/last.bmp"
read -r near_x near_y <<<"$(e2e_window_point -60 8 -68 0 15)"
at=$(e2e_ring_near "$shot" "$near_x" "$near_y")
[ -n "$at" ] || tour_fail "around $near_x,$near_y" "no one stands in a yellow ring near the fisherman's place"
read -r ring_x ring_y <<<"$at"

tour_step "a click on the fisherman, and Yes to his greeting opens his goods"
tour_click_pixel "$ring_x" $((ring_y - 12))
tour_wait_for_box "the fisherman's greeting" e2e_is_stone 290 335 190 60
tour_click 424 460
tour_wait_for_box "the fisherman's goods" e2e_is_stone $goods_stone_box

tour_step "the axe from the hero's hand, dropped on the goods, is sold onto the fisherman's shelf"
xdotool mousemove --window "$E2E_WINDOW" $((rest_x * 640 / 1024)) $((rest_y * 480 / 768))
tour_shot
shelf_before=$TOUR_OUTPUT/shelf-before.bmp
cp "$TOUR_SHOT" "$shelf_before"
tour_click $weapon_x $weapon_y
tour_click $((13 + 9 * 48 + 24)) $((41 + 10 * 48 + 24))
xdotool mousemove --window "$E2E_WINDOW" $((rest_x * 640 / 1024)) $((rest_y * 480 / 768))
tour_shot
box=$(tour_changed_box "$shelf_before" "$TOUR_SHOT" $goods_box)
[ -n "$box" ] || tour_fail "$goods_box (window)" "the sold axe shows nowhere on the fisherman's shelf"
read -r x y w h <<<"$box"

tour_step "a click on the axe on the shelf and one on a free cell of the pack buy it back"
tour_click_pixel $((x + w / 2)) $((y + h / 2))
tour_click $cell_x $cell_y

tour_step "a click on the axe in the pack and one on the weapon's place equip it"
tour_click $cell_x $cell_y
tour_click $weapon_x $weapon_y
tour_press Escape

tour_step "closing the window saves the hero with the axe in his hand and the gold it cost"
e2e_close_game "$E2E_PID" "$E2E_WINDOW" || tour_fail "the whole window" "the game did not end with exit code 0"
E2E_PID=""
description=$("$E2E_SESSION" --save "$save") || tour_fail "none" "the save does not read"
grep -q "^item 3 $axe Light Handaxe$" <<<"$description" || tour_fail "none" "the axe is not in the hand: $description"
[ "$(grep -c 'Light Handaxe' <<<"$description")" = 1 ] || tour_fail "none" "the axe is there twice: $description"
left=$(sed -n 's/^save depth 0 seed [0-9]* gold \([0-9]*\) hero .*/\1/p' <<<"$description")
[ "$left" = $((gold + axe / 8 - axe)) ] ||
    tour_fail "none" "the gold went from $gold to $left for an axe sold for $((axe / 8)) and bought for $axe"
e2e_expect_no_missing_files "$TOUR_FOLDER/game.log" || tour_fail "none" "files missing"
echo "PASS: the axe sold to the fisherman for $((axe / 8)), bought back for $axe and equipped by the mouse"
