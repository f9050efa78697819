#!/usr/bin/env bash
# The menus as a player meets them, in a 1024 x 768 window: the first frame is black, the logo fades in
# within 2.5 s and the main menu stands within 10 s; without a saved game it offers no "Continue Game";
# its backdrop moves behind the buttons, which stay as they are;
# the pointer over "New Game" lights the button; "Credits" shows the credits and their "Done" leads back;
# "New Game" leads by its road (the difficulty, the names, the intro pages) into a game, and the pause
# menu's "Save and Exit" comes back to the main menu, which now offers "Continue Game"; "Quit" ends the
# program within 5 s with its settings written. The same start in an
# 800 x 600 window finds "New Game" at its scaled place. The times are the program's own processor time
# (a shared machine keeps it waiting for its turn, which no player's machine does); a sanitizer build is
# given three times as long. The wall-clock times are printed beside them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display

game=$(e2e_program_folder "$1")
small=$(e2e_program_folder "$1")
folder=$(dirname "$game")
pid=""
E2E_DESKTOP_PID=""
trap 'status=$?; kill -9 $pid $E2E_DESKTOP_PID 2>/dev/null || true; [ $status -eq 0 ] || e2e_show_logs "$folder/game.log" "$(dirname "$small")/game.log"; e2e_remove_folder "$game"; e2e_remove_folder "$small"' EXIT
# The data version of a start after the first, so the one-time texture compression is not timed here.
printf 'FULLSCREEN:0\nSCREENWIDTH:1024\nSCREENHEIGHT:768\nSHOWTIPS:0\nVERSION:1.21\n' >"$folder/config.dat"
printf 'FULLSCREEN:0\nSCREENWIDTH:800\nSCREENHEIGHT:600\nSHOWTIPS:0\nVERSION:1.21\n' >"$(dirname "$small")/config.dat"

slowness=$(e2e_slowness "$game")
now() { date +%s%N; }
seconds_since() { awk -v from="$1" -v to="$(now)" 'BEGIN { printf "%.2f", (to - from) / 1e9 }'; }
# The program's own seconds since a reading of e2e_cpu_seconds.
program_seconds_since() { awk -v from="$1" -v to="$(e2e_cpu_seconds "$pid")" 'BEGIN { printf "%.2f", to - from }'; }
within() { awk -v s="$1" -v limit="$2" -v k="$slowness" 'BEGIN { exit !(s <= limit * k) }'; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

e2e_paint_desktop
e2e_start_game "$game" "$folder/game.log"
pid=$E2E_PID
window=$(e2e_wait_for_window "$pid")
[ "$(e2e_window_size "$window")" = "1024x768" ] || fail "the window is $(e2e_window_size "$window"), not 1024x768"

# The first thing drawn over the desktop is black (the logo starts from black).
first=$(e2e_wait_for_drawn "$pid" "$window") || exit 1
start=$(now)
start_cpu=$(e2e_cpu_seconds "$pid")
e2e_all_dark "$first" || fail "the first frame shows $first, not black"

# The logo lights the screen as it fades in; nothing else can show before the menu.
logo_after=""
deadline=$(($(now) + 120 * 1000000000))
while [ "$(now)" -le "$deadline" ]; do
    if ! e2e_all_dark "$("$E2E_WINDOW_COLOUR" "$window" 2>/dev/null || true)"; then
        logo_after=$(program_seconds_since "$start_cpu")
        logo_wall=$(seconds_since "$start")
        break
    fi
    kill -0 "$pid" 2>/dev/null || fail "the game stopped before its logo showed"
    sleep 0.05
done
[ -n "$logo_after" ] || fail "the screen stayed black: no logo"
within "$logo_after" 2.5 || fail "the logo came after $logo_after s of the program's time"
menu=$(e2e_wait_for_picture "$pid" "$window" "$folder" 120 e2e_shows_new_game) || fail "no main menu came"
menu_after=$(program_seconds_since "$start_cpu")
menu_wall=$(seconds_since "$start")
within "$menu_after" 10 || fail "the main menu came after $menu_after s of the program's time"
! e2e_shows_continue "$menu" || fail "\"Continue Game\" is offered without a saved game"

# Behind the buttons, which stand still, the backdrop lives: its camera drifts along its path and its glows
# flicker, so two pictures a second apart differ over the hilltop and not inside the buttons.
before=$(e2e_screenshot "$pid" "$window" "$folder") || fail "no picture of the main menu"
sleep 1
after=$(e2e_screenshot "$pid" "$window" "$folder") || fail "no second picture of the main menu"
moved=$(e2e_region_differing "$before" "$after" 320 130 680 470)
[ "$moved" -ge 100 ] || fail "the backdrop stood still: $moved pixels of the hilltop changed in a second"
for y in 420 480 540 600; do
    changed=$(e2e_region_differing "$before" "$after" 50 $((y + 6)) 246 36)
    [ "$changed" -eq 0 ] || fail "the button at y $y changed in $changed pixels with nothing done"
done

# The pointer over "New Game" lights it.
read -r plain _ < <(e2e_region_colour "$menu" 52 432 40 12) || fail "the main menu's picture $menu could not be read"
brighter_new_game()
{
    read -r bright _ < <(e2e_region_colour "$1" 52 432 40 12)
    awk -v a="$plain" -v b="$bright" 'BEGIN { exit !(b > a * 1.2) }'
}
e2e_point_virtual "$window" 173 444 || exit 1
e2e_wait_for_picture "$pid" "$window" "$folder" 120 brighter_new_game >/dev/null ||
    fail "hovering \"New Game\" left it at $bright (from $plain)"

e2e_click_virtual "$window" 173 564
e2e_wait_for_picture "$pid" "$window" "$folder" 120 e2e_shows_credits >/dev/null || fail "\"Credits\" showed no credits"
e2e_click_virtual "$window" 512 730
e2e_wait_for_picture "$pid" "$window" "$folder" 120 e2e_shows_new_game >/dev/null || fail "\"Done\" did not lead back"

# A new game by the road of the menus; its level entry saves it.
e2e_click_virtual "$window" 173 444
e2e_new_game_road "$pid" "$window" "$folder" Tester Rex || fail "\"New Game\" led to no game"
e2e_wait_for_file "$pid" "$folder/SAVE/0.DSG" || fail "\"New Game\" started no game"
# The entry's save is written within the long frame that loads the level, whose keys the game never sees;
# a picture the game takes is drawn after it, so the key pressed from then on reaches the running game.
e2e_screenshot "$pid" "$window" "$folder" >/dev/null || fail "the game drew no frame after its entry"
# The pause menu, as a hand presses the key; its "Save and Exit" is clicked once it is drawn.
xdotool keydown --window "$window" Escape
sleep 0.4
xdotool keyup --window "$window" Escape
e2e_wait_for_picture "$pid" "$window" "$folder" 120 e2e_shows_pause_menu >/dev/null || fail "Escape opened no pause menu"
e2e_click_virtual "$window" 512 364
back=$(e2e_wait_for_picture "$pid" "$window" "$folder" 120 e2e_shows_continue) ||
    fail "\"Save and Exit\" did not come back to a main menu that offers \"Continue Game\""

# Held until the program ends, its processor time read from the press on.
e2e_point_virtual "$window" 173 624 || exit 1
clicked=$(now)
clicked_cpu=$(e2e_cpu_seconds "$pid")
xdotool mousedown 1
e2e_wait_exit "$pid" || fail "\"Quit\" did not end the program"
xdotool mouseup 1
# The last reading before the end, at most a tenth of a second short of it.
quit_after=$(awk -v from="$clicked_cpu" -v to="$E2E_CPU" 'BEGIN { printf "%.2f", to - from }')
quit_wall=$(seconds_since "$clicked")
[ "$E2E_RC" = "0" ] || fail "exit code $E2E_RC after \"Quit\""
within "$quit_after" 5 || fail "\"Quit\" took $quit_after s of the program's time"
grep -q '^SCREENWIDTH:1024' "$folder/config.dat" || fail "the settings were not written"

# 800 x 600: the same road, clicked where the virtual screen puts it in the smaller window.
e2e_start_game "$small" "$(dirname "$small")/game.log"
pid=$E2E_PID
window=$(e2e_wait_for_window "$pid")
[ "$(e2e_window_size "$window")" = "800x600" ] || fail "the window is $(e2e_window_size "$window"), not 800x600"
e2e_enter_game "$pid" "$window" "$(dirname "$small")" new "$(dirname "$small")/SAVE/0.DSG" ||
    fail "\"New Game\" at 800 x 600 started no game"
e2e_close_game "$pid" "$window"
echo "PASS: black, the logo after $logo_after s (wall $logo_wall s), the menu after $menu_after s (wall $menu_wall s); credits, a game and back, quit in $quit_after s (wall $quit_wall s); 800 x 600 too"
