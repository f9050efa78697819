#!/usr/bin/env bash
# The menus as a player meets them, in a 1024 x 768 window: the first frame is black, the logo fades in
# within 2.5 s and the main menu stands within 10 s; without a saved game it offers no "Continue Game";
# the pointer over "New Game" lights the button; "Credits" shows the credits and their "Done" leads back;
# "New Game" starts a game, and the pause menu's "Save and Exit" comes back to the main menu, which now
# offers "Continue Game"; "Quit" ends the program within 5 s with its settings written. The same start in an
# 800 x 600 window finds "New Game" at its scaled place. The times are the program's; a sanitizer build is
# given three times as long.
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
e2e_all_dark "$first" || fail "the first frame shows $first, not black"

# The logo lights the screen as it fades in; nothing else can show before the menu.
logo_after=""
for _ in $(seq 1 $((100 * slowness))); do
    if ! e2e_all_dark "$("$E2E_WINDOW_COLOUR" "$window" 2>/dev/null || true)"; then
        logo_after=$(seconds_since "$start")
        break
    fi
    sleep 0.05
done
[ -n "$logo_after" ] || fail "the screen stayed black: no logo"
awk -v s="$logo_after" -v k="$slowness" 'BEGIN { exit !(s <= 2.5 * k) }' || fail "the logo came after $logo_after s"
menu=$(e2e_wait_for_picture "$pid" "$window" "$folder" $((12 * slowness)) e2e_shows_new_game) ||
    fail "no main menu within $((12 * slowness)) s"
menu_after=$(seconds_since "$start")
awk -v s="$menu_after" -v k="$slowness" 'BEGIN { exit !(s <= 10 * k) }' || fail "the main menu came after $menu_after s"
! e2e_shows_continue "$menu" || fail "\"Continue Game\" is offered without a saved game"

# The pointer over "New Game" lights it.
read -r plain _ < <(e2e_region_colour "$menu" 52 432 40 12)
e2e_point_virtual "$window" 173 444
sleep 0.5
lit=$(e2e_screenshot "$pid" "$window" "$folder")
read -r bright _ < <(e2e_region_colour "$lit" 52 432 40 12)
awk -v a="$plain" -v b="$bright" 'BEGIN { exit !(b > a * 1.2) }' || fail "hovering \"New Game\" left it at $bright (from $plain)"

e2e_click_virtual "$window" 173 564
e2e_wait_for_picture "$pid" "$window" "$folder" 10 e2e_shows_credits >/dev/null || fail "\"Credits\" showed no credits"
e2e_click_virtual "$window" 512 730
e2e_wait_for_picture "$pid" "$window" "$folder" 10 e2e_shows_new_game >/dev/null || fail "\"Done\" did not lead back"

# A new game by the road of the menus; its level entry saves it.
e2e_click_virtual "$window" 173 444
e2e_wait_for_file "$pid" "$folder/SAVE/0.DSG" || fail "\"New Game\" started no game"
sleep 1
# The pause menu, as a hand presses the key.
xdotool keydown --window "$window" Escape
sleep 0.4
xdotool keyup --window "$window" Escape
sleep 1
e2e_click_virtual "$window" 512 364
back=$(e2e_wait_for_picture "$pid" "$window" "$folder" 30 e2e_shows_continue) ||
    fail "\"Save and Exit\" did not come back to a main menu that offers \"Continue Game\""

e2e_click_virtual "$window" 173 624
clicked=$(now)
e2e_wait_exit "$pid" || fail "\"Quit\" did not end the program"
quit_after=$(seconds_since "$clicked")
[ "$E2E_RC" = "0" ] || fail "exit code $E2E_RC after \"Quit\""
awk -v s="$quit_after" -v k="$slowness" 'BEGIN { exit !(s <= 5 * k) }' || fail "\"Quit\" took $quit_after s"
grep -q '^SCREENWIDTH:1024' "$folder/config.dat" || fail "the settings were not written"

# 800 x 600: the same road, clicked where the virtual screen puts it in the smaller window.
e2e_start_game "$small" "$(dirname "$small")/game.log"
pid=$E2E_PID
window=$(e2e_wait_for_window "$pid")
[ "$(e2e_window_size "$window")" = "800x600" ] || fail "the window is $(e2e_window_size "$window"), not 800x600"
e2e_enter_game "$pid" "$window" "$(dirname "$small")" new "$(dirname "$small")/SAVE/0.DSG" ||
    fail "\"New Game\" at 800 x 600 started no game"
e2e_close_game "$pid" "$window"
echo "PASS: black, the logo after $logo_after s, the menu after $menu_after s; credits, a game and back, quit in $quit_after s; 800 x 600 too"
