#!/usr/bin/env bash
# Buying from a merchant by clicks alone: a new game's hero walks across the town
# to the fisherman by the pond, a click on him brings his greeting, "Yes" opens
# his goods beside the hero's inventory, a click takes his cheapest piece (the
# first of his pet food, the cell right of his fishing pole: the goods of a
# fisherman are his rod and the food of the shallow depths, shelved tallest
# first) and a click on a free cell of the hero's pack buys it. The cell shows
# it, the trade ends with Escape, the pause menu's "Save and Exit" saves, and the
# save holds the piece in that cell and the gold less by its price.
#
# The town folk stand within 4 units of their markers (the fisherman's is at
# (-70, 0, 10)); only those near the hero are drawn, so the hero first walks up
# to him in two short clicks on the ground, and the fisherman is then found by
# the yellow ring
# the town folk stand in. The clicks are worked out from the camera the game
# puts over the hero (60 units away along (0.35, 0.86, -0.35), a 45 degree
# view) in a 640 x 480 window.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display
e2e_require_session

game=$(e2e_program_folder "$1")
folder=$(dirname "$game")
pid=""
trap 'kill -9 $pid 2>/dev/null || true; e2e_remove_folder "$game"' EXIT
# Without tips no window covers the town or holds the game still.
printf 'FULLSCREEN:0\nSCREENWIDTH:640\nSCREENHEIGHT:480\nDUNGEONSEED:4321\nSHOWTIPS:0\n' >"$folder/config.dat"
save="$folder/SAVE/0.DSG"

# A point of the 1024 x 768 virtual screen in the 640 x 480 window.
window_x() { echo $(($1 * 640 / 1024)); }
window_y() { echo $(($1 * 480 / 768)); }

# A held press, then a moment for the interface to take it.
click()
{
    e2e_click "$window" "$1" "$2"
    sleep 0.4
}

# A short press: the hero walks to the ground there and stops, a little past it for the frames that saw the
# button held (a press and release within one frame would never be seen).
tap()
{
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
    # The walk is under way before the pictures are compared.
    sleep 1.5
}

# The window pixel that shows the ground point (px, pz) with the hero standing at (x, z).
window_point()
{
    e2e_window_point "$1" "$2" "$3" 0 "$4"
}

wait_until_still()
{
    e2e_wait_until_still "$pid" "$window" "$folder" "$@"
}

fail()
{
    echo "FAIL: $1" >&2
    e2e_show_logs "$folder/game.log"
    exit 1
}

e2e_start_by_menus "$game"
pid=$E2E_PID
window=$E2E_WINDOW
entry=$("$E2E_SESSION" --save "$save")
gold=$(sed -n 's/^save depth 0 seed [0-9]* gold \([0-9]*\) hero .*/\1/p' <<<"$entry")
[ -n "$gold" ] || fail "the town's entry save does not read: $entry"
# The hero's pack fills column by column from its top-left cell: the bottom-right cell stays free.
readonly cell=56
if grep -q "^item $cell " <<<"$entry"; then
    fail "the new hero's cell $cell is taken: $entry"
fi
sleep 1

# Across the town in two walks: to (-30, -5), then to (-62, 2), a few units from the fisherman.
tap $(window_point 0 -10 -30 -5)
wait_until_still 20000 "the first walk" >/dev/null || fail "the first walk never ended"
tap $(window_point -30 -5 -62 2)
shot=$(wait_until_still 20000 "the second walk") || fail "the second walk never ended"
read -r near_x near_y <<<"$(window_point -62 2 -70 10)"
at=$(e2e_ring_near "$shot" "$near_x" "$near_y")
[ -n "$at" ] || fail "no one stands in a yellow ring near the fisherman's place ($shot)"
read -r ring_x ring_y <<<"$at"
# His body stands over the ring.
click "$ring_x" $((ring_y - 10))
# The hero walks up to him and his greeting asks to trade; the question holds the world still.
wait_until_still 0 "the walk to the fisherman" >/dev/null || fail "the walk to the fisherman never ended"
click "$(window_x 424)" "$(window_y 460)"
sleep 1
# His goods on the left half, the hero's inventory on the right: both in the windows' stone.
shot=$(e2e_screenshot "$pid" "$window" "$folder")
read -r r g b <<<"$(e2e_mean_colour "$shot" 13 569 480 40)"
if [ "$r" -ge 80 ] || [ "$b" -le $((g + 4)) ]; then
    fail "the merchant's goods did not open ($shot shows $r $g $b under his grid)"
fi
# The cell right of the rod, then the hero's free cell.
click "$(window_x $((13 + 48 + 24)))" "$(window_y $((41 + 24)))"
click "$(window_x $((527 + 9 * 48 + 24)))" "$(window_y $((378 + 3 * 48 + 24)))"
shot=$(e2e_screenshot "$pid" "$window" "$folder")
read -r r g b <<<"$(e2e_mean_colour "$shot" $((527 + 9 * 48 + 6)) $((378 + 3 * 48 + 6)) 36 36)"
if [ "$r" -lt 40 ] && [ "$g" -lt 40 ]; then
    fail "the bought piece does not show in the hero's cell ($shot shows $r $g $b there)"
fi
before=$(stat -c %i "$save")
e2e_press "$window" Escape
e2e_press "$window" Escape
click "$(window_x 512)" "$(window_y 364)"
e2e_wait_for_file "$pid" "$save" "$before"
# Leaving for the menus ends the program while there are none; with them the window closes it.
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    e2e_close_game "$pid" "$window"
else
    e2e_wait_exit "$pid"
    [ "$E2E_RC" = "0" ] || fail "the game ended with exit code $E2E_RC after Save and Exit"
fi
after=$("$E2E_SESSION" --save "$save")
bought=$(sed -n "s/^item $cell \([0-9]*\) \(.*\)$/\1 \2/p" <<<"$after")
read -r price name <<<"$bought"
if [ -z "$bought" ] || [ "$name" != "Dried Minnows" ]; then
    fail "the save holds no Dried Minnows in cell $cell: $after"
fi
left=$(sed -n 's/^save depth 0 seed [0-9]* gold \([0-9]*\) hero .*/\1/p' <<<"$after")
if [ "$left" != "$((gold - price))" ]; then
    fail "the gold went from $gold to $left for a piece of $price: $after"
fi
e2e_expect_no_missing_files "$folder/game.log"
echo "PASS: the fisherman sold the hero his $name for $price gold ($gold to $left), kept in cell $cell"
