#!/usr/bin/env bash
# The game a first start's "New Game" saves is the one the next start's
# "Continue Game" continues: a click on open ground walks the hero (the picture
# moves with it), closing the window keeps where it got to, and the second start
# shows the hero there rather than at the town's start. A save that cannot be
# read is refused with a message, the main menu comes back, its "Quit" ends the
# program cleanly and the file is left byte for byte as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display

game=$(e2e_program_folder "$1")
folder=$(dirname "$game")
log="$folder/game.log"
pid=""
trap 'status=$?; kill -9 $pid 2>/dev/null || true; [ $status -eq 0 ] || e2e_show_logs "$log"; e2e_remove_folder "$game"' EXIT
# Without tips no window covers the town or holds the game still at an entry.
printf 'FULLSCREEN:0\nDUNGEONSEED:4321\nSHOWTIPS:0\n' >"$folder/config.dat"

# Starts the game, goes by the main menu's button ("new" or "continue") into the
# game and waits until its level is entered; leaves the window's id in window.
start_in_town()
{
    e2e_start_game "$game" "$log"
    pid=$E2E_PID
    window=$(e2e_wait_for_window "$pid")
    e2e_enter_game "$pid" "$window" "$folder" "$1" "$folder/SAVE/0.DSG"
    sleep 2
}
close_game()
{
    e2e_close_game "$pid" "$window"
}

start_in_town new
at_start=$(e2e_screenshot "$pid" "$window" "$folder")
entry_save=$(mktemp "${TMPDIR:-/tmp}/dorn_e2e_save.XXXXXX")
cp "$folder/SAVE/0.DSG" "$entry_save"
# Open ground a little up and to the left of the hero, who stands mid-window.
e2e_click "$window" 200 160
sleep 3
walked=$(e2e_screenshot "$pid" "$window" "$folder")
close_game
moved=$(e2e_pixels_differing "$at_start" "$walked" 3)
if [ "$moved" -lt 20000 ]; then
    echo "FAIL: the picture barely changed after the click ($moved pixels)" >&2
    exit 1
fi
if cmp -s "$entry_save" "$folder/SAVE/0.DSG"; then
    echo "FAIL: closing the window did not keep where the hero walked to" >&2
    exit 1
fi
rm -f "$entry_save"

start_in_town continue
continued=$(e2e_screenshot "$pid" "$window" "$folder")
close_game
from_start=$(e2e_pixels_differing "$at_start" "$continued" 3)
if [ "$from_start" -lt 20000 ]; then
    echo "FAIL: the second start shows the hero at the town's start ($from_start pixels from it)" >&2
    exit 1
fi

# A damaged save: its hero reads, so the load screen lists him, but its last byte is
# gone. Continued, the program says so and comes back to the main menu; nothing is
# written over it.
truncate -s -1 "$folder/SAVE/0.DSG"
before=$(sha256sum "$folder/SAVE/0.DSG")
: >"$log"
e2e_start_game "$game" "$log"
pid=$E2E_PID
window=$(e2e_wait_for_window "$pid")
e2e_wait_for_picture "$pid" "$window" "$folder" 120 e2e_shows_continue >/dev/null
e2e_click_virtual "$window" 173 384
e2e_wait_for_picture "$pid" "$window" "$folder" 30 e2e_shows_continue_playing >/dev/null
e2e_click_virtual "$window" 828 664
for _ in $(seq 1 1200); do
    grep -q 'could not be read' "$log" && break
    if ! kill -0 "$pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if ! grep -q 'SAVE\\0.DSG could not be read' "$log"; then
    echo "FAIL: the damaged save was not refused with a message" >&2
    cat "$log" >&2
    exit 1
fi
# Where the display can show one, the message waits in a box of its own until it
# is closed (else it goes to the log alone); the game goes on after.
for _ in $(seq 1 20); do
    boxes=$(xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null | grep -vx "$window" || true)
    for box in $boxes; do
        "$E2E_CLOSE_WINDOW" "$box" || true
    done
    [ -n "$boxes" ] && break
    sleep 0.1
done
if ! e2e_wait_for_picture "$pid" "$window" "$folder" 60 e2e_shows_continue >/dev/null; then
    echo "FAIL: the main menu did not come back after the refused save" >&2
    exit 1
fi
e2e_click_virtual "$window" 173 624
e2e_wait_exit "$pid"
if [ "$E2E_RC" != "0" ]; then
    echo "FAIL: exit code $E2E_RC after refusing the save and quitting" >&2
    exit 1
fi
if [ "$(sha256sum "$folder/SAVE/0.DSG")" != "$before" ] || [ "$(ls "$folder/SAVE")" != "0.DSG" ]; then
    echo "FAIL: the damaged save was touched" >&2
    exit 1
fi
echo "PASS: a click walks the hero, the next start continues there, and a damaged save is refused untouched, back to the menu"
