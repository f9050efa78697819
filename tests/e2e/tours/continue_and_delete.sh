#!/usr/bin/env bash
# A player's tour of saving, continuing and deleting: from a new game's town the console's "gold" fills the
# purse and "descend" with "Yes" enters depth 1; Escape brings up the pause menu, whose "Save and Exit"
# comes back to the main menu, which now offers "Continue Game". A retired copy of the hero stands beside
# him in a second file. "Continue Game" shows the load screen listing both; the retired one offers no
# "Continue Playing"; "Delete Game", then "Delete" in the dialog, removes his file and only his; the other
# is selected and "Continue Playing" takes him back to depth 1 with the gold he had, where the level entry
# saves him again; closing the window ends the game with exit code 0.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/common.bash"
source "$(dirname "${BASH_SOURCE[0]}")/../support/tour.bash"
tour_begin continue_and_delete "$1"
e2e_require_session
[ -x "${E2E_RETIRED_COPY:-}" ] || tour_fail "none" "E2E_RETIRED_COPY does not name the save helper"
save=$TOUR_FOLDER/SAVE/0.DSG
retired=$TOUR_FOLDER/SAVE/1.DSG

# The hero's depth and gold in a save, as "DEPTH GOLD".
depth_and_gold()
{
    "$E2E_SESSION" --save "$1" | sed -n 's/^save depth \([0-9]*\) seed [0-9]* gold \([0-9-]*\) .*/\1 \2/p'
}
# The load screen's "Delete Game", left of its caption, stays when "Continue Playing" goes.
shows_no_continue_playing() { ! e2e_shows_continue_playing "$1" && e2e_is_bronze "$1" 52 472 40 12; }
# A row of the load screen, the first at y 330 and each next 90 below, 300 x 80 from x 350, shows its hero
# on a plate, lit gold while he is selected and dark blue otherwise; the left of the plate is clear of the
# preview standing beside the list.
row_selected()
{
    e2e_region_colour "$1" 360 $((330 + 90 * $2 + 6)) 240 68 | awk '{ exit !($1 > 0.3 && $1 > 2 * $3) }'
}
first_selected() { e2e_shows_continue_playing "$1" && row_selected "$1" 0 && ! row_selected "$1" 1; }
retired_selected() { shows_no_continue_playing "$1" && row_selected "$1" 1 && ! row_selected "$1" 0; }

tour_step "the new game's town"
e2e_start_in_town "$TOUR_GAME" || tour_fail "the whole window" "no game was entered"

tour_step "the console's gold fills the purse, and descend with Yes enters depth 1"
tour_console "gold"
tour_travel descend 1
read -r depth gold <<<"$(depth_and_gold "$save")"
[ "$depth" = 1 ] && [ "$gold" -gt 0 ] || tour_fail "none" "the entry save holds depth $depth with gold $gold"

tour_step "the pause menu's \"Save and Exit\" comes back to the main menu, which offers \"Continue Game\""
# The entry's save is written within the long frame that loads the level, whose keys the game never sees;
# a picture the game takes is drawn after it, so the key pressed from then on reaches the running game.
tour_shot
tour_press Escape
tour_wait_for 120 e2e_shows_pause_menu "300,270 424x60" "Escape opened no pause menu"
saved=$(stat -c %Y.%i "$save")
tour_click 512 364
tour_wait_for 120 e2e_shows_continue "52,372 40x12" "\"Save and Exit\" did not come back to a main menu offering \"Continue Game\""
[ "$(stat -c %Y.%i "$save")" != "$saved" ] || tour_fail "none" "\"Save and Exit\" wrote no save"
# The hero gathers the gold lying within his reach by himself, and a pile may lie where he arrived.
read -r depth exited <<<"$(depth_and_gold "$save")"
[ "$depth" = 1 ] && [ "$exited" -ge "$gold" ] ||
    tour_fail "none" "the save holds depth and gold $depth $exited, not 1 and $gold or more"
gold=$exited

tour_step "the load screen lists the hero and his retired copy; the retired one cannot be continued"
"$E2E_RETIRED_COPY" "$save" "$retired" || tour_fail "none" "no retired copy was made"
tour_click 173 384
tour_wait_for 30 first_selected "360,336 240x68" "\"Continue Game\" showed no load screen with the hero selected"
# The second row is the retired hero's.
tour_click 500 460
tour_wait_for 15 retired_selected "360,426 240x68" "the second row is no retired hero, or he can be continued"

tour_step "\"Delete Game\" and the dialog's \"Delete\" remove the retired hero's file alone"
tour_click 173 484
sleep 1
# "Delete" is the dialog's left button.
tour_click 424 460
for _ in $(seq 1 100); do
    [ -e "$retired" ] || break
    sleep 0.1
done
[ ! -e "$retired" ] || tour_fail "424,460" "the retired hero's save is still there"
[ -e "$save" ] || tour_fail "none" "the other hero's save went too"
tour_wait_for 15 first_selected "360,336 240x68" "the hero left is not selected, offering \"Continue Playing\""
# Where the retired hero was listed nothing is left to select.
tour_click 500 460
tour_wait_for 15 first_selected "360,426 240x68" "a second row is still listed"

tour_step "\"Continue Playing\" returns to depth 1 with the same gold"
before=$(stat -c %Y.%i "$save")
tour_click 828 664
for _ in $(seq 1 600); do
    [ "$(stat -c %Y.%i "$save")" != "$before" ] && break
    kill -0 "$E2E_PID" 2>/dev/null || tour_fail "the whole window" "the game stopped on its own"
    sleep 0.2
done
[ "$(stat -c %Y.%i "$save")" != "$before" ] || tour_fail "828,664" "\"Continue Playing\" entered no game"
[ "$(depth_and_gold "$save")" = "1 $gold" ] ||
    tour_fail "none" "the continued game holds depth and gold $(depth_and_gold "$save"), not 1 $gold"
[ "$(find "$TOUR_FOLDER/SAVE" -name '*.DSG' | wc -l)" = 1 ] || tour_fail "none" "the game left other saves: $(ls "$TOUR_FOLDER/SAVE")"
tour_shot
tour_close_game
e2e_expect_no_missing_files "$TOUR_FOLDER/game.log" || tour_fail "none" "files missing"
echo "PASS: depth 1 with $gold gold saved and exited, listed beside a retired copy, which was deleted alone, and continued at depth 1 with $gold gold"
