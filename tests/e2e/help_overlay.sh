#!/usr/bin/env bash
# The help overlay as a player calls it up: in the town H darkens the whole
# picture to about half its brightness under the help's hints and labels, and H
# again takes the darkening away. The brightness is the mean of a box of the
# game's own screenshot at the lower left, where neither the hints, the labels
# nor their pointer lines fall.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display

game=$(e2e_program_folder "$1")
folder=$(dirname "$game")
trap 'status=$?; kill -9 ${E2E_PID:-} 2>/dev/null || true; [ $status -eq 0 ] || e2e_show_logs "$folder/game.log"; e2e_remove_folder "$game"' EXIT
e2e_start_in_town "$game"
pid=$E2E_PID
window=$E2E_WINDOW

# The mean brightness (0-1000) of a box of the 1024 x 768 virtual screen in a
# screenshot of the 640 x 480 window.
brightness()
{
    local shot x=$((20 * 640 / 1024)) y=$((650 * 480 / 768)) w=$((150 * 640 / 1024)) h=$((80 * 480 / 768))
    shot=$(e2e_screenshot "$pid" "$window" "$folder")
    convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -colorspace Gray -format '%[fx:int(mean*1000)]' info:
}

before=$(brightness)
e2e_press "$window" h
darkened=$(brightness)
e2e_press "$window" h
after=$(brightness)
e2e_close_game "$pid" "$window"

if [ "$before" -lt 50 ]; then
    echo "FAIL: the town's box is too dark to measure ($before)" >&2
    exit 1
fi
# Half brightness, give or take the town's own flicker.
if [ $((darkened * 100)) -lt $((before * 35)) ] || [ $((darkened * 100)) -gt $((before * 65)) ]; then
    echo "FAIL: with the help open the box is at $darkened of $before, not about half" >&2
    exit 1
fi
if [ $((after * 100)) -lt $((before * 85)) ] || [ $((after * 100)) -gt $((before * 115)) ]; then
    echo "FAIL: after the second H the box is at $after of $before" >&2
    exit 1
fi
e2e_expect_no_missing_files "$folder/game.log"
echo "PASS: H darkens the town to $darkened of $before and H again brings it back to $after"
