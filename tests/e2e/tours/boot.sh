#!/usr/bin/env bash
# A player's first minute, in a 1024 x 768 window: the first frame is black, the logo fades in within 2.5 s
# and the main menu stands within 10 s; without a saved game it offers no "Continue Game"; its backdrop
# moves behind the buttons, which stay as they are; the pointer over "New Game" lights the button;
# "Credits" shows the credits and their "Done" leads back; "Quit" ends the program within 5 s with exit
# code 0 and its settings written out whole. The times are the program's own processor time (a shared
# machine keeps it waiting for its turn, which no player's machine does); a sanitizer build is given three
# times as long. The wall-clock times are printed beside them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/common.bash"
source "$(dirname "${BASH_SOURCE[0]}")/../support/tour.bash"
tour_begin boot "$1"
settings=$TOUR_FOLDER/config.dat
# The data version of a start after the first, so the one-time texture compression is not timed here.
printf 'FULLSCREEN:0\nSCREENWIDTH:1024\nSCREENHEIGHT:768\nSHOWTIPS:0\nVERSION:%s\n' "$E2E_DATA_VERSION" >"$settings"

slowness=$(e2e_slowness "$TOUR_GAME")
now() { date +%s%N; }
seconds_since() { awk -v from="$1" -v to="$(now)" 'BEGIN { printf "%.2f", (to - from) / 1e9 }'; }
# The program's own seconds since a reading of e2e_cpu_seconds.
program_seconds_since() { awk -v from="$1" -v to="$(e2e_cpu_seconds "$E2E_PID")" 'BEGIN { printf "%.2f", to - from }'; }
within() { awk -v s="$1" -v limit="$2" -v k="$slowness" 'BEGIN { exit !(s <= limit * k) }'; }

tour_step "the window opens at the size of the settings"
e2e_paint_desktop || tour_fail "none" "the desktop could not be painted"
tour_start_game
[ "$(e2e_window_size "$E2E_WINDOW")" = "1024x768" ] ||
    tour_fail "the whole window" "the window is $(e2e_window_size "$E2E_WINDOW"), not 1024x768"

tour_step "the first frame is black"
first=$(e2e_wait_for_drawn "$E2E_PID" "$E2E_WINDOW") || tour_fail "the whole window" "nothing was drawn"
start=$(now)
start_cpu=$(e2e_cpu_seconds "$E2E_PID")
e2e_all_dark "$first" || tour_fail "the whole window" "the first frame shows $first, not black"

tour_step "the logo lights the screen within 2.5 s"
# The logo lights the screen as it fades in; nothing else can show before the menu.
logo_after=""
deadline=$(($(now) + 120 * 1000000000))
while [ "$(now)" -le "$deadline" ]; do
    if ! e2e_all_dark "$("$E2E_WINDOW_COLOUR" "$E2E_WINDOW" 2>/dev/null || true)"; then
        logo_after=$(program_seconds_since "$start_cpu")
        logo_wall=$(seconds_since "$start")
        break
    fi
    kill -0 "$E2E_PID" 2>/dev/null || tour_fail "the whole window" "the game stopped before its logo showed"
    sleep 0.05
done
[ -n "$logo_after" ] || tour_fail "the whole window" "the screen stayed black: no logo"
within "$logo_after" 2.5 || tour_fail "the whole window" "the logo came after $logo_after s of the program's time"

tour_step "the main menu stands within 10 s and offers no \"Continue Game\""
tour_wait_for 120 e2e_shows_new_game "52,432 40x12" "no main menu came"
menu=$TOUR_SHOT
menu_after=$(program_seconds_since "$start_cpu")
menu_wall=$(seconds_since "$start")
within "$menu_after" 10 || tour_fail "52,432 40x12" "the main menu came after $menu_after s of the program's time"
! e2e_shows_continue "$menu" || tour_fail "52,372 40x12" "\"Continue Game\" is offered without a saved game"

tour_step "the backdrop moves behind the buttons, which stand still"
# Its camera drifts along its path and its glows flicker, so two pictures a second apart differ over the
# hilltop and not inside the buttons.
tour_shot
before=$TOUR_SHOT
sleep 1
tour_shot
moved=$(e2e_region_differing "$before" "$TOUR_SHOT" 320 130 680 470)
[ "$moved" -ge 100 ] || tour_fail "320,130 680x470" "the backdrop stood still: $moved pixels of the hilltop changed in a second"
for y in 420 480 540 600; do
    changed=$(e2e_region_differing "$before" "$TOUR_SHOT" 50 $((y + 6)) 246 36)
    [ "$changed" -eq 0 ] || tour_fail "50,$((y + 6)) 246x36" "the button at y $y changed in $changed pixels with nothing done"
done

tour_step "the pointer over \"New Game\" lights it"
read -r plain _ < <(e2e_region_colour "$menu" 52 432 40 12)
brighter_new_game()
{
    read -r bright _ < <(e2e_region_colour "$1" 52 432 40 12)
    awk -v a="$plain" -v b="$bright" 'BEGIN { exit !(b > a * 1.2) }'
}
e2e_point_virtual "$E2E_WINDOW" 173 444 || tour_fail "173,444" "the pointer did not get there"
tour_wait_for 120 brighter_new_game "52,432 40x12" "hovering \"New Game\" did not light it (from $plain)"

tour_step "\"Credits\" shows the credits and their \"Done\" leads back"
tour_click 173 564
tour_wait_for 120 e2e_shows_credits "392,718 30x12" "\"Credits\" showed no credits"
tour_click 512 730
tour_wait_for 120 e2e_shows_new_game "52,432 40x12" "\"Done\" did not lead back"

tour_step "\"Quit\" ends the program within 5 s with exit code 0"
# Held until the program ends, its processor time read from the press on.
e2e_point_virtual "$E2E_WINDOW" 173 624 || tour_fail "173,624" "the pointer did not get there"
clicked=$(now)
clicked_cpu=$(e2e_cpu_seconds "$E2E_PID")
xdotool mousedown 1
e2e_wait_exit "$E2E_PID" || tour_fail "173,624" "\"Quit\" did not end the program"
xdotool mouseup 1
E2E_PID=""
# The last reading before the end, at most a tenth of a second short of it.
quit_after=$(awk -v from="$clicked_cpu" -v to="$E2E_CPU" 'BEGIN { printf "%.2f", to - from }')
quit_wall=$(seconds_since "$clicked")
[ "$E2E_RC" = "0" ] || tour_fail "none" "exit code $E2E_RC after \"Quit\""
within "$quit_after" 5 || tour_fail "none" "\"Quit\" took $quit_after s of the program's time"

tour_step "the settings are written out whole"
# Only five were written before the start; the program writes back every one it keeps.
[ "$(e2e_setting "$settings" SCREENWIDTH)" = 1024 ] && [ "$(e2e_setting "$settings" SHOWTIPS)" = 0 ] &&
    [ -n "$(e2e_setting "$settings" MUSICVOLUME)" ] && [ -n "$(e2e_setting "$settings" SFXVOLUME)" ] ||
    tour_fail "none" "the settings were not written: $(tr '\r\n' '  ' <"$settings")"
e2e_expect_no_missing_files "$TOUR_FOLDER/game.log" || tour_fail "none" "files missing"
echo "PASS: black, the logo after $logo_after s (wall $logo_wall s), the menu after $menu_after s (wall $menu_wall s); credits and back, quit in $quit_after s (wall $quit_wall s), the settings written"
