#!/usr/bin/env bash
# The hero's sheets as a player opens them: after the town loads, C lays the
# character statistics over the left half, K the skills over the right, and B
# the spell book over the left in the character sheet's place; each is checked in
# the game's own screenshot by the dark brown leather of the sheets, which the
# sunlit town never shows there. The level label is read back: after the console's
# LEVELUP the box of the level value differs from the one of level 1. The "+"
# beside Strength (the level-up gave five points) is clicked, and the save the
# game writes when its window is closed holds the Strength one higher and one
# point fewer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display

game=$(e2e_program_folder "$1")
folder=$(dirname "$game")
e2e_require_session
session=$E2E_SESSION
trap 'status=$?; kill -9 ${E2E_PID:-} 2>/dev/null || true; [ $status -eq 0 ] || e2e_show_logs "$folder/game.log"; e2e_remove_folder "$game"' EXIT
e2e_start_in_town "$game"
pid=$E2E_PID
window=$E2E_WINDOW

# The hero's sheet as a save holds it: level, Strength, unspent points.
sheet_of()
{
    local line
    line=$("$session" --save "$1" --content "$folder" | grep '^sheet ')
    read -r _ _ level _ strength _ _ _ _ _ _ _ points _ <<<"$line"
    echo "$level $strength $points"
}
read -r level0 strength0 points0 <<<"$(sheet_of "$folder/SAVE/0.DSG")"

press()
{
    e2e_press "$window" "$1"
}

# Whether a mean colour is the sheets' leather: dark, redder than green, greener than blue.
leather()
{
    read -r r g b <<<"$1"
    [ "$r" -lt 90 ] && [ "$r" -gt $((g + 8)) ] && [ "$g" -ge "$b" ]
}

expect_region()
{
    local what=$1 want=$2 shot colour
    shot=$(e2e_screenshot "$pid" "$window" "$folder")
    colour=$(e2e_mean_colour "$shot" "$3" "$4" "$5" "$6")
    if [ "$want" = covered ] && ! leather "$colour"; then
        echo "FAIL: $what: the box shows $colour, not a sheet's leather ($shot)" >&2
        exit 1
    fi
    if [ "$want" = clear ] && leather "$colour"; then
        echo "FAIL: $what: the box shows a sheet's leather $colour ($shot)" >&2
        exit 1
    fi
}

# A stretch of bare leather on each half, clear of the wells and the labels.
readonly left_box="40 580 120 40"
readonly right_box="560 590 120 30"
# The well of the level value, and the part of a box in a picture as a picture of its own.
readonly level_box="57 129 80 30"
crop()
{
    local x=$(($2 * 640 / 1024)) y=$(($3 * 480 / 768)) w=$(($4 * 640 / 1024)) h=$(($5 * 480 / 768))
    convert "$1" -crop "${w}x${h}+${x}+${y}" +repage "$6"
}

expect_region "the town before any key" clear $left_box
expect_region "the town before any key" clear $right_box
press c
expect_region "C" covered $left_box
expect_region "C" clear $right_box
first=$(e2e_screenshot "$pid" "$window" "$folder")
press k
expect_region "K" covered $right_box
expect_region "K beside the character sheet" covered $left_box
press b
expect_region "B in the character sheet's place" covered $left_box
press b
press k

# The console's LEVELUP gives the hero his second level and five points.
xdotool keydown --window "$window" ctrl shift grave
sleep 0.4
xdotool keyup --window "$window" grave shift ctrl
sleep 0.4
for letter in l e v e l u p; do
    press "$letter"
done
press Return
press c
second=$(e2e_screenshot "$pid" "$window" "$folder")
crop "$first" $level_box "$folder/level1.png"
crop "$second" $level_box "$folder/level2.png"
changed=$(e2e_pixels_differing "$folder/level1.png" "$folder/level2.png" 20)
if [ "$changed" -lt 10 ]; then
    echo "FAIL: the level label reads the same after LEVELUP ($changed pixels changed; $first, $second)" >&2
    exit 1
fi

# The "+" beside Strength, at (234, 244) and 53 x 51 on the virtual screen, appears the frame after
# the points do; the sheet has been drawn since.
e2e_click "$window" $((260 * 640 / 1024)) $((269 * 480 / 768))
sleep 0.6

e2e_close_game "$pid" "$window"
pid=""
read -r level1 strength1 points1 <<<"$(sheet_of "$folder/SAVE/0.DSG")"
if [ "$level1" != $((level0 + 1)) ] || [ "$strength1" != $((strength0 + 1)) ] ||
    [ "$points1" != $((points0 + 4)) ]; then
    echo "FAIL: the save holds level $level1, Strength $strength1 and $points1 points after level $level0," \
        "Strength $strength0 and $points0 points, a level-up and one point spent on Strength" >&2
    exit 1
fi
e2e_expect_no_missing_files "$folder/game.log"
echo "PASS: C, K and B open the sheets on their halves, the level label follows LEVELUP, and a \"+\" raises Strength in the save"
