#!/usr/bin/env bash
# The load screen and the options as a player meets them, in a 1024 x 768 window. A saved hero and a retired
# copy of him are listed; the retired one offers no "Continue Playing"; "Delete Game", then "Delete" in the
# dialog, removes his file and only his; the other continues into the game. In the options, unticking
# "Display Tips" and choosing "640x480" changes the window at once, and after "Done" and "Quit" the settings
# file holds both.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display
[ -x "${E2E_RETIRED_COPY:-}" ] || {
    echo "FAIL: E2E_RETIRED_COPY does not name the save helper" >&2
    exit 1
}

game=$(e2e_program_folder "$1")
folder=$(dirname "$game")
pid=""
trap 'status=$?; kill -9 $pid 2>/dev/null || true; [ $status -eq 0 ] || e2e_show_logs "$folder/game.log"; e2e_remove_folder "$game"' EXIT
# The data version of a start after the first, so the one-time texture compression is not waited for.
printf 'FULLSCREEN:0\nSCREENWIDTH:1024\nSCREENHEIGHT:768\nSHOWTIPS:0\nVERSION:1.21\n' >"$folder/config.dat"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
start() {
    e2e_start_game "$game" "$folder/game.log"
    pid=$E2E_PID
    window=$(e2e_wait_for_window "$pid")
}
# The load screen's "Delete Game", left of its caption, stays when "Continue Playing" goes.
shows_no_continue_playing() { ! e2e_shows_continue_playing "$1" && e2e_is_bronze "$1" 52 472 40 12; }
to_main_menu() { e2e_to_main_menu "$pid" "$window" "$folder" || fail "no main menu"; }

# A hero of the player's own, and a retired copy of him in a second file.
start
e2e_enter_game "$pid" "$window" "$folder" new "$folder/SAVE/0.DSG" || fail "\"New Game\" started no game"
e2e_close_game "$pid" "$window"
"$E2E_RETIRED_COPY" "$folder/SAVE/0.DSG" "$folder/SAVE/1.DSG" || fail "no retired copy was made"

start
to_main_menu
e2e_click_virtual "$window" 173 384
e2e_wait_for_picture "$pid" "$window" "$folder" 30 e2e_shows_continue_playing >/dev/null ||
    fail "\"Continue Game\" showed no load screen offering the first hero"
# The second row is the retired hero's.
e2e_click_virtual "$window" 500 460
e2e_wait_for_picture "$pid" "$window" "$folder" 15 shows_no_continue_playing >/dev/null ||
    fail "the retired hero can be continued"
e2e_click_virtual "$window" 173 484
sleep 1
# "Delete" is the dialog's left button.
e2e_click_virtual "$window" 424 460
for _ in $(seq 1 100); do
    [ -e "$folder/SAVE/1.DSG" ] || break
    sleep 0.1
done
[ ! -e "$folder/SAVE/1.DSG" ] || fail "the retired hero's save is still there"
[ -e "$folder/SAVE/0.DSG" ] || fail "the other hero's save went too"
# The one left is selected and continues into the game, whose level entry saves it again.
e2e_wait_for_picture "$pid" "$window" "$folder" 15 e2e_shows_continue_playing >/dev/null ||
    fail "the hero left offers no \"Continue Playing\""
before=$(stat -c %Y.%i "$folder/SAVE/0.DSG")
e2e_click_virtual "$window" 828 664
for _ in $(seq 1 600); do
    [ "$(stat -c %Y.%i "$folder/SAVE/0.DSG")" != "$before" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the game stopped on its own"
    sleep 0.2
done
[ "$(stat -c %Y.%i "$folder/SAVE/0.DSG")" != "$before" ] || fail "\"Continue Playing\" entered no game"
[ "$(find "$folder/SAVE" -name '*.DSG' | wc -l)" = 1 ] || fail "the game left other saves: $(ls "$folder/SAVE")"
e2e_close_game "$pid" "$window"

# The options: the tips box, then the first screen mode of the list, which the window takes at once.
printf 'FULLSCREEN:0\nSCREENWIDTH:1024\nSCREENHEIGHT:768\nSHOWTIPS:1\nVERSION:1.21\n' >"$folder/config.dat"
start
to_main_menu
e2e_click_virtual "$window" 173 504
e2e_wait_for_picture "$pid" "$window" "$folder" 30 e2e_shows_continue_playing >/dev/null || fail "no options with \"Done\""
e2e_click_virtual "$window" 795 58
e2e_click_virtual "$window" 278 370
sleep 0.5
e2e_click_virtual "$window" 220 416
for _ in $(seq 1 100); do
    [ "$(e2e_window_size "$window")" = "640x480" ] && break
    sleep 0.1
done
[ "$(e2e_window_size "$window")" = "640x480" ] || fail "the window stayed $(e2e_window_size "$window")"
e2e_click_virtual "$window" 828 664
e2e_wait_for_picture "$pid" "$window" "$folder" 30 e2e_shows_new_game >/dev/null || fail "\"Done\" did not lead back"
e2e_click_virtual "$window" 173 624
e2e_wait_exit "$pid" || fail "\"Quit\" did not end the program"
[ "$E2E_RC" = "0" ] || fail "exit code $E2E_RC after \"Quit\""
grep -q '^SHOWTIPS:0' "$folder/config.dat" || fail "the settings hold $(grep SHOWTIPS "$folder/config.dat")"
grep -q '^SCREENWIDTH:640' "$folder/config.dat" || fail "the settings hold $(grep SCREENWIDTH "$folder/config.dat")"
echo "PASS: two heroes listed, the retired one not continued and deleted alone, the other continued; tips and mode set"
