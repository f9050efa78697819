#!/usr/bin/env bash
# A player's tour of the options and of smaller windows: in a 1024 x 768 window with tips on, the options
# untick "Display Tips" and choose "640x480", the first mode of the list, which the window takes at once;
# "Done" and "Quit" end the program with exit code 0 and the settings file holds both, so the next start
# opens a 640 x 480 window. With the size set to 800 x 600 in the settings file (the list offers only the
# modes the display has, and this one has one), every click of the main menu and of the new game's road
# lands at its place scaled from the 1024 x 768 screen the menus are laid out on, into a town that shows
# no tip; closing the window ends the game with exit code 0 and a save of the new hero.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/common.bash"
source "$(dirname "${BASH_SOURCE[0]}")/../support/tour.bash"
tour_begin options "$1"
e2e_require_session
settings=$TOUR_FOLDER/config.dat
# The data version of a start after the first, so the one-time texture compression is not waited for.
printf 'FULLSCREEN:0\nSCREENWIDTH:1024\nSCREENHEIGHT:768\nSHOWTIPS:1\nVERSION:%s\n' "$E2E_DATA_VERSION" >"$settings"

# The tips box of the options, at (760, 35): ticked, a sixth of its dark middle shows the tick's gold.
tips_box_ticked()
{
    convert "$1" -crop "$(e2e_virtual_box "$1" 782 46 26 26)" +repage -fx 'r > 0.5 && r > 1.5 * b' \
        -format '%[fx:mean]' info: | awk '{ exit !($1 > 0.05) }'
}
setting() { e2e_setting "$settings" "$1"; }
tips_box_clear() { e2e_shows_continue_playing "$1" && ! tips_box_ticked "$1"; }
# The tip's pop-up in the middle of the town, in the stone of the window frames.
shows_tip() { e2e_shows_pause_menu "$1"; }

tour_step "the options open with \"Display Tips\" ticked"
tour_start_game
e2e_to_main_menu "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER" || tour_fail "52,432 40x12" "no main menu"
tour_click 173 504
tour_wait_for 30 e2e_shows_continue_playing "712,652 40x12" "\"Options\" showed no options with \"Done\""
tips_box_ticked "$TOUR_SHOT" || tour_fail "782,46 26x26" "\"Display Tips\" is not ticked with the tips on"

tour_step "\"Display Tips\" is unticked"
tour_click 795 58
# The pointer's arrow would cover the box.
e2e_point_virtual "$E2E_WINDOW" 600 720 || tour_fail "600,720" "the pointer did not get there"
tour_wait_for 15 tips_box_clear "782,46 26x26" "a click left \"Display Tips\" ticked"

tour_step "\"640x480\" from the resolution's list changes the window at once"
tour_click 278 370
sleep 0.5
# The list opens below its box: a 17-unit cap, then an item every 20 units.
tour_click 220 416
for _ in $(seq 1 100); do
    [ "$(e2e_window_size "$E2E_WINDOW")" = "640x480" ] && break
    sleep 0.1
done
[ "$(e2e_window_size "$E2E_WINDOW")" = "640x480" ] ||
    tour_fail "150,390 256x60" "the window stayed $(e2e_window_size "$E2E_WINDOW")"

tour_step "\"Done\" and \"Quit\" end the program with both settings written"
tour_click 828 664
tour_wait_for 30 e2e_shows_new_game "52,432 40x12" "\"Done\" did not lead back"
e2e_point_virtual "$E2E_WINDOW" 173 624 || tour_fail "173,624" "the pointer did not get there"
xdotool mousedown 1
e2e_wait_exit "$E2E_PID" || tour_fail "173,624" "\"Quit\" did not end the program"
xdotool mouseup 1
E2E_PID=""
[ "$E2E_RC" = "0" ] || tour_fail "none" "exit code $E2E_RC after \"Quit\""
[ "$(setting SHOWTIPS)" = 0 ] || tour_fail "none" "the settings hold SHOWTIPS:$(setting SHOWTIPS)"
[ "$(setting SCREENWIDTH)x$(setting SCREENHEIGHT)" = 640x480 ] ||
    tour_fail "none" "the settings hold the screen size $(setting SCREENWIDTH)x$(setting SCREENHEIGHT)"

tour_step "the next start opens a 640 x 480 window"
tour_start_game
[ "$(e2e_window_size "$E2E_WINDOW")" = "640x480" ] ||
    tour_fail "the whole window" "the window is $(e2e_window_size "$E2E_WINDOW"), not 640x480"
e2e_to_main_menu "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER" || tour_fail "52,432 40x12" "no main menu"
tour_close_game

tour_step "a start with the size set to 800 x 600 opens an 800 x 600 window"
sed -i 's/^SCREENWIDTH:.*/SCREENWIDTH:800\r/; s/^SCREENHEIGHT:.*/SCREENHEIGHT:600\r/' "$settings"
tour_start_game
[ "$(e2e_window_size "$E2E_WINDOW")" = "800x600" ] ||
    tour_fail "the whole window" "the window is $(e2e_window_size "$E2E_WINDOW"), not 800x600"

tour_step "the main menu and the new game's road, clicked at their scaled places, lead into the town"
e2e_enter_game "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER" new "$TOUR_FOLDER/SAVE/0.DSG" ||
    tour_fail "the whole window" "\"New Game\" at 800 x 600 started no game"

tour_step "the town shows no tip"
# A tip would come with the entry's first frames; a few seconds of pictures show none.
tour_shot
for _ in 1 2 3 4 5; do
    sleep 0.5
    tour_shot
    ! shows_tip "$TOUR_SHOT" || tour_fail "300,270 424x60" "a tip shows with \"Display Tips\" unticked"
done
tour_close_game
description=$("$E2E_SESSION" --save "$TOUR_FOLDER/SAVE/0.DSG") || tour_fail "none" "the save does not read"
grep -q '^save hero "Tester" ' <<<"$description" || tour_fail "none" "the save holds another hero: $description"
e2e_expect_no_missing_files "$TOUR_FOLDER/game.log" || tour_fail "none" "files missing"
echo "PASS: tips unticked and 640 x 480 chosen, both kept after Quit; an 800 x 600 window clicked into a town without tips"
