#!/usr/bin/env bash
# A hero killed in the town comes back by Dorn's first offer, as a player would
# bring it about: the console (Ctrl+Shift+`) makes clay golems beside him until
# they kill him, the "OK" under "You have perished!" opens the revival dialog
# (the world gives way to black round Dorn), its first "Choose" heals him where
# he fell, and closing the window then saves him alive: the game keeps no save of
# a dead hero, so a save written after the close, with life in it, is his.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display
e2e_require_session

game=$(e2e_program_folder "$1")
folder=$(dirname "$game")
save="$folder/SAVE/0.DSG"
trap 'status=$?; kill -9 ${E2E_PID:-} 2>/dev/null || true; [ $status -eq 0 ] || e2e_show_logs "$folder/game.log"; e2e_remove_folder "$game"' EXIT
e2e_start_in_town "$game"
pid=$E2E_PID
window=$E2E_WINDOW

# A point of the 1024 x 768 virtual screen in the 640 x 480 window.
click()
{
    e2e_click "$window" $(($1 * 640 / 1024)) $(($2 * 480 / 768))
    sleep 0.6
}

for _ in 1 2 3 4; do
    e2e_console "$pid" "$window" "$folder" "clay golem"
done

# The golems strike until he falls; the notice comes when his dying is done.
noticed=""
for second in $(seq 1 90); do
    if e2e_shows_popup "$(e2e_screenshot "$pid" "$window" "$folder")"; then
        noticed=yes
        break
    fi
    # More of them now and then, should he have walked off or beaten some.
    if [ $((second % 15)) -eq 0 ]; then
        e2e_console "$pid" "$window" "$folder" "clay golem"
    else
        sleep 1
    fi
done
if [ -z "$noticed" ]; then
    e2e_close_game "$pid" "$window" || true
    echo "FAIL: no death notice within the time the golems had" >&2
    exit 1
fi

entry=$(stat -c %i "$save")
# "OK", centred at (512, 460).
click 512 460
# The dialog fades in from black over 2.55 s of the game's time; the world is no longer drawn behind it.
if ! e2e_wait_for_picture "$pid" "$window" "$folder" 60 e2e_shows_revival >/dev/null; then
    e2e_close_game "$pid" "$window" || true
    echo "FAIL: after OK the revival's black and its first \"Choose\" never showed" >&2
    exit 1
fi
# The first "Choose", centred at (136, 512).
click 136 512
sleep 0.5
e2e_close_game "$pid" "$window"

e2e_wait_for_file "$pid" "$save" "$entry" 2>/dev/null || true
if [ "$(stat -c %i "$save")" = "$entry" ]; then
    echo "FAIL: closing the window wrote no save: the hero was not alive" >&2
    exit 1
fi
description=$("$E2E_SESSION" --save "$save")
life=$(sed -n 's/^save life \([0-9]*\) .*/\1/p' <<<"$description")
if [ -z "$life" ] || [ "$life" -le 0 ]; then
    echo "FAIL: the save after the revival holds no living hero:" >&2
    echo "$description" >&2
    exit 1
fi
e2e_expect_no_missing_files "$folder/game.log"
echo "PASS: the golems killed the hero, OK opened Dorn's dialog, its first offer revived him and the save holds him with $life life"
