#!/usr/bin/env bash
# A first start's "New Game" enters the town with a new hero and its pet and draws them: the
# game's own screenshot (Print Screen) differs from the cleared frame everywhere
# and, around the hero and the pet, from the same town drawn without any
# creature's body; the game asks for no file the sample content lacks, saves the
# new hero at the level entry and closes cleanly.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display

game=$(e2e_program_folder "$1")
bare=$(e2e_program_folder "$1")
folder=$(dirname "$game")
log="$folder/game.log"
pid=""
trap 'status=$?; kill -9 $pid 2>/dev/null || true; [ $status -eq 0 ] || e2e_show_logs "$log" "$(dirname "$bare")/game.log"; e2e_remove_folder "$game"; e2e_remove_folder "$bare"' EXIT

# Starts the program in its folder, waits until the town is entered and drawn,
# takes the game's screenshot and closes the window; prints the picture's path.
town_picture()
{
    local game=$1 folder window shot
    folder=$(dirname "$game")
    # Without tips no window covers the town at the first entry.
    printf 'FULLSCREEN:0\nDUNGEONSEED:4321\nSHOWTIPS:0\n' >"$folder/config.dat"
    e2e_start_game "$game" "$folder/game.log"
    pid=$E2E_PID
    window=$(e2e_wait_for_window "$pid")
    e2e_enter_game "$pid" "$window" "$folder" new "$folder/SAVE/0.DSG" >&2
    # The camera settles on the hero over the first frames of the town.
    sleep 2
    shot=$(e2e_screenshot "$pid" "$window" "$folder")
    "$E2E_CLOSE_WINDOW" "$window"
    e2e_wait_exit "$pid" >&2
    if [ "$E2E_RC" != "0" ]; then
        echo "FAIL: exit code $E2E_RC after closing the town" >&2
        return 1
    fi
    echo "$shot"
}

town=$(town_picture "$game")
if grep -q '^Missing file' "$log"; then
    echo "FAIL: the first start asked for files the content lacks:" >&2
    grep '^Missing file' "$log" >&2
    exit 1
fi
# The same town, seed and hero with the creatures' bodies taken out of the content.
rm -rf "$(dirname "$bare")/PLAYER"
find "$(dirname "$bare")/MONSTERS" -iname '*.sms' -delete
empty=$(town_picture "$bare")

size=$(identify -format '%wx%h' "$town")
convert -size "$size" xc:black "$folder/black.bmp"
pixels=$(identify -format '%[fx:w*h]' "$town")
from_black=$(e2e_pixels_differing "$town" "$folder/black.bmp")
from_empty=$(e2e_pixels_differing "$town" "$empty")
if [ "$from_black" -lt $((pixels / 2)) ]; then
    echo "FAIL: only $from_black of $pixels pixels differ from the cleared frame" >&2
    exit 1
fi
# The hero and the pet stand a few hundred pixels tall together; two frames of
# one town differ by a hundred or two as the idle creatures move.
if [ "$from_empty" -lt 600 ]; then
    echo "FAIL: only $from_empty pixels differ from the town without creatures" >&2
    exit 1
fi
echo "PASS: the first start draws the town with the hero ($from_empty pixels from the empty town, $from_black from black)"
