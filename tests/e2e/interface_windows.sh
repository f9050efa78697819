#!/usr/bin/env bash
# The interface's windows as a player opens and closes them with the keys: after
# "New Game" brings the town, I opens a panel over the right half of the screen,
# Escape closes it, a second Escape opens the pause menu over the middle, a click
# on its "Resume Game" closes it again, and M shows the map's square at the lower
# left through its four zooms until the fifth press hides it. Each step is
# checked in the game's own screenshot by the colour of the region the window
# covers: the stone of the window frames is a dark blue grey and the map's
# border bronze, neither of which the sunlit town shows there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display

game=$(e2e_program_folder "$1")
folder=$(dirname "$game")
trap 'status=$?; kill -9 ${E2E_PID:-} 2>/dev/null || true; [ $status -eq 0 ] || e2e_show_logs "$folder/game.log"; e2e_remove_folder "$game"' EXIT
e2e_start_in_town "$game"
pid=$E2E_PID
window=$E2E_WINDOW

# Whether a mean colour is the map border's bronze.
bronze()
{
    read -r r g b <<<"$1"
    [ "$r" -gt 100 ] && [ "$r" -gt $((g + 15)) ] && [ "$g" -gt $((b + 25)) ]
}

# Fails unless the box shows (covered) or does not show (clear) what the test names: a window's stone
# unless a fourth argument names another test.
expect_region()
{
    local what=$1 want=$2 colour test=e2e_is_stone
    shift 2
    if [ "$#" -gt 4 ]; then
        test=$5
    fi
    shot=$(e2e_screenshot "$pid" "$window" "$folder")
    colour=$(e2e_mean_colour "$shot" "$1" "$2" "$3" "$4")
    if [ "$want" = covered ] && ! "$test" "$colour"; then
        echo "FAIL: $what: the box shows $colour, not the $test expected ($shot)" >&2
        exit 1
    fi
    if [ "$want" = clear ] && "$test" "$colour"; then
        echo "FAIL: $what: the box shows the $test $colour ($shot)" >&2
        exit 1
    fi
}

# The middle of the right half, and the top of the pause menu's pop-up above its
# buttons.
readonly right_box="620 200 300 300"
readonly pause_box="300 270 424 60"
# The left edge of the map's border.
readonly map_box="16 400 4 220"

expect_region "the town before any key" clear $right_box
expect_region "the town before any key" clear $pause_box
e2e_press "$window" i
expect_region "I" covered $right_box
e2e_press "$window" Escape
expect_region "Escape over the open panel" clear $right_box
expect_region "Escape over the open panel" clear $pause_box
e2e_press "$window" Escape
expect_region "Escape with nothing open" covered $pause_box
# "Resume Game", centred at (512, 424) of the virtual screen.
e2e_click "$window" 320 265
sleep 0.6
expect_region "Resume Game" clear $pause_box

expect_region "the town before M" clear $map_box bronze
e2e_press "$window" m
expect_region "M from hidden" covered $map_box bronze
for zoom in 1 2 3; do
    e2e_press "$window" m
    expect_region "M at zoom $zoom" covered $map_box bronze
done
e2e_press "$window" m
expect_region "M past the last zoom" clear $map_box bronze

e2e_close_game "$pid" "$window"
e2e_expect_no_missing_files "$folder/game.log"
echo "PASS: I opens the right-hand panel, Escape closes it and opens the pause menu, Resume Game closes it, M cycles the map"
