#!/usr/bin/env bash
# The game a first start saves is the one the next start continues: a click on
# open ground walks the hero (the picture moves with it), closing the window
# keeps where it got to, and the second start shows the hero there rather than
# at the town's start. A save that cannot be read is refused with a message, the
# program stops cleanly and the file is left byte for byte as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display

game=$(e2e_program_folder "$1")
folder=$(dirname "$game")
log="$folder/game.log"
pid=""
trap 'kill -9 $pid 2>/dev/null || true; e2e_remove_folder "$game"' EXIT
# Without tips no window covers the town or holds the game still at an entry.
printf 'FULLSCREEN:0\nDUNGEONSEED:4321\nSHOWTIPS:0\n' >"$folder/config.dat"

# Starts the game and waits until its level is entered; leaves the window's id in
# window.
start_in_town()
{
    e2e_start_game "$game" "$log"
    pid=$E2E_PID
    window=$(e2e_wait_for_window "$pid")
    e2e_wait_for_file "$pid" "$folder/SAVE/0.DSG"
    sleep 2
}
close_game()
{
    e2e_close_game "$pid" "$window"
}

start_in_town
at_start=$(e2e_screenshot "$pid" "$window" "$folder")
entry_save=$(mktemp "${TMPDIR:-/tmp}/dorn_e2e_save.XXXXXX")
cp "$folder/SAVE/0.DSG" "$entry_save"
# Open ground a little up and to the left of the hero, who stands mid-window.
xdotool mousemove --window "$window" 200 160
sleep 0.3
# Held for a few frames, as a hand does.
xdotool mousedown 1
sleep 0.3
xdotool mouseup 1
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

start_in_town
continued=$(e2e_screenshot "$pid" "$window" "$folder")
close_game
from_start=$(e2e_pixels_differing "$at_start" "$continued" 3)
if [ "$from_start" -lt 20000 ]; then
    echo "FAIL: the second start shows the hero at the town's start ($from_start pixels from it)" >&2
    exit 1
fi

# A damaged save: the program says so and stops; nothing is written over it.
printf 'not a saved game' >"$folder/SAVE/0.DSG"
before=$(sha256sum "$folder/SAVE/0.DSG")
: >"$log"
e2e_start_game "$game" "$log"
pid=$E2E_PID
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
# The message waits in a box of its own until it is closed.
for box in $(xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null || true); do
    "$E2E_CLOSE_WINDOW" "$box" || true
done
e2e_wait_exit "$pid"
if [ "$E2E_RC" != "0" ]; then
    echo "FAIL: exit code $E2E_RC after refusing the save" >&2
    exit 1
fi
if [ "$(sha256sum "$folder/SAVE/0.DSG")" != "$before" ] || [ "$(ls "$folder/SAVE")" != "0.DSG" ]; then
    echo "FAIL: the damaged save was touched" >&2
    exit 1
fi
echo "PASS: a click walks the hero, the next start continues there, and a damaged save is refused untouched"
