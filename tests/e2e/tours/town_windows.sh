#!/usr/bin/env bash
# A player's tour of the town's windows: from a new game's town every window opens by its key over its half
# of the screen and Escape closes it (I Q J K T on the right, C B P on the left), H darkens the screen under
# the help and H takes it away, M shows the map through its zooms until it hides again, Escape with nothing
# open brings up the pause menu and Escape closes it; closing the window then ends the game with exit code 0
# and a save of the hero in the town. Each step is read from the game's own pictures: a box of the half a
# window covers shows the stone or the leather of the window frames, which the sunlit town never shows there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/common.bash"
source "$(dirname "${BASH_SOURCE[0]}")/../support/tour.bash"
tour_begin town_windows "$1"
e2e_require_session

# Whether a mean colour is a window's stone or a sheet's leather.
framed()
{
    local r g b
    read -r r g b <<<"$1"
    e2e_is_stone "$1" || { [ "$r" -lt 90 ] && [ "$r" -gt $((g + 8)) ] && [ "$g" -ge "$b" ]; }
}
# Whether a mean colour is the map border's bronze.
bronze()
{
    local r g b
    read -r r g b <<<"$1"
    [ "$r" -gt 100 ] && [ "$r" -gt $((g + 15)) ] && [ "$g" -gt $((b + 25)) ]
}
# The mean brightness, 0-1000.
brightness_of()
{
    local x=$((20 * 640 / 1024)) y=$((650 * 480 / 768)) w=$((150 * 640 / 1024)) h=$((80 * 480 / 768))
    convert "$1" -crop "${w}x${h}+${x}+${y}" +repage -colorspace Gray -format '%[fx:int(mean*1000)]' info:
}

# A stretch of each half that the windows of that half cover, clear of their wells and labels; the top of
# the pause menu's pop-up; the map border's left edge.
readonly right_box="620 200 300 300"
readonly left_box="40 580 120 40"
readonly pause_box="300 270 424 60"
readonly map_box="16 400 4 220"

tour_step "the new game's town"
e2e_start_in_town "$TOUR_GAME"
tour_expect "the town" clear framed $right_box
tour_expect "the town" clear framed $left_box
tour_expect "the town" clear framed $pause_box

for key in i q j k t; do
    tour_step "$key opens its window over the right half, Escape closes it"
    tour_press "$key"
    tour_expect "$key" covered framed $right_box
    tour_press Escape
    tour_expect "Escape after $key" clear framed $right_box
done
for key in c b p; do
    tour_step "$key opens its window over the left half, Escape closes it"
    tour_press "$key"
    tour_expect "$key" covered framed $left_box
    tour_press Escape
    tour_expect "Escape after $key" clear framed $left_box
done

tour_step "H darkens the screen under the help, H again takes it away"
tour_shot
before=$(brightness_of "$TOUR_SHOT")
tour_press h
tour_shot
darkened=$(brightness_of "$TOUR_SHOT")
tour_press h
tour_shot
after=$(brightness_of "$TOUR_SHOT")
if [ $((darkened * 100)) -gt $((before * 70)) ] || [ $((after * 100)) -lt $((before * 80)) ]; then
    tour_fail "20,650 150x80" "the brightness went $before, $darkened, $after: not darkened under H and back"
fi

tour_step "M shows the map through its four zooms, a fifth press hides it"
for zoom in 0 1 2 3; do
    tour_press m
    tour_expect "M to zoom $zoom" covered bronze $map_box
done
tour_press m
tour_expect "M past the last zoom" clear bronze $map_box

tour_step "Escape with nothing open brings up the pause menu, Escape closes it"
tour_press Escape
tour_expect "Escape" covered framed $pause_box
tour_press Escape
tour_expect "Escape over the pause menu" clear framed $pause_box

tour_step "closing the window ends the game and keeps the hero in the town"
tour_close_game
description=$("$E2E_SESSION" --save "$TOUR_FOLDER/SAVE/0.DSG") || tour_fail "none" "the save does not read"
grep -q '^save depth 0 ' <<<"$description" || tour_fail "none" "the save is not of the town: $description"
e2e_expect_no_missing_files "$TOUR_FOLDER/game.log" || tour_fail "none" "files missing"
echo "PASS: every window opened by its key and closed by Escape, the help, the map and the pause menu came and went"
