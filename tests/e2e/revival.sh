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
if [ -z "${E2E_SESSION:-}" ] || [ ! -x "$E2E_SESSION" ]; then
    echo "FAIL: E2E_SESSION does not name the headless session (tools/session)" >&2
    exit 1
fi

game=$(e2e_program_folder "$1")
folder=$(dirname "$game")
save="$folder/SAVE/0.DSG"
pid=""
trap 'kill -9 $pid 2>/dev/null || true; e2e_remove_folder "$game"' EXIT
printf 'FULLSCREEN:0\nSCREENWIDTH:640\nSCREENHEIGHT:480\nDUNGEONSEED:4321\nSHOWTIPS:0\n' >"$folder/config.dat"

e2e_start_game "$game" "$folder/game.log"
pid=$E2E_PID
window=$(e2e_wait_for_window "$pid")
e2e_enter_game "$pid" "$window" "$folder" new "$save"
sleep 2

# A point of the 1024 x 768 virtual screen in the 640 x 480 window.
click()
{
    xdotool mousemove --window "$window" $(($1 * 640 / 1024)) $(($2 * 480 / 768))
    sleep 0.3
    xdotool mousedown 1
    sleep 0.6
    xdotool mouseup 1
    sleep 0.6
}

# A line typed into the console, which runs it on Enter and closes.
console()
{
    xdotool keydown --window "$window" ctrl+shift+grave
    sleep 0.4
    xdotool keyup --window "$window" ctrl+shift+grave
    sleep 0.3
    xdotool type --window "$window" --delay 120 "$1"
    xdotool keydown --window "$window" Return
    sleep 0.4
    xdotool keyup --window "$window" Return
    sleep 0.5
}

# The mean colour of a box of the virtual screen in a fresh screenshot, "R G B" of 0-255.
mean_colour()
{
    local shot x=$(($1 * 640 / 1024)) y=$(($2 * 480 / 768)) w=$(($3 * 640 / 1024)) h=$(($4 * 480 / 768))
    shot=$(e2e_screenshot "$pid" "$window" "$folder") || return 1
    convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage \
        -format '%[fx:int(mean.r*255)] %[fx:int(mean.g*255)] %[fx:int(mean.b*255)]' info:
}

# Whether a mean colour is the pop-up's stone: dark, and bluer than it is green.
stone()
{
    read -r r g b <<<"$1"
    [ "$r" -lt 80 ] && [ "$g" -lt 80 ] && [ "$b" -lt 100 ] && [ "$b" -gt $((g + 4)) ]
}

# Whether a mean colour is all but black.
black()
{
    read -r r g b <<<"$1"
    [ "$r" -lt 12 ] && [ "$g" -lt 12 ] && [ "$b" -lt 12 ]
}

# The stone of the death notice's pop-up (y 256 to 512 of the virtual screen),
# left of the pointer and below its line.
readonly notice_box="290 335 190 60"
# The lower right of the screen, where Dorn's scene has nothing but its black.
readonly dark_box="700 560 300 120"

for _ in 1 2 3 4; do
    console "clay golem"
done

# The golems strike until he falls; the notice comes when his dying is done.
noticed=""
for second in $(seq 1 90); do
    if stone "$(mean_colour $notice_box)"; then
        noticed=yes
        break
    fi
    # More of them now and then, should he have walked off or beaten some.
    if [ $((second % 15)) -eq 0 ]; then
        console "clay golem"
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
# The dialog fades in from black over 2.55 s; the world is no longer drawn behind it.
sleep 3.5
colour=$(mean_colour $dark_box)
if ! black "$colour"; then
    e2e_close_game "$pid" "$window" || true
    echo "FAIL: after OK the lower right shows $colour, not the black of the revival's scene" >&2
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
if grep -q '^Missing file' "$folder/game.log"; then
    echo "FAIL: the game asked for files the content lacks:" >&2
    grep '^Missing file' "$folder/game.log" >&2
    exit 1
fi
echo "PASS: the golems killed the hero, OK opened Dorn's dialog, its first offer revived him and the save holds him with $life life"
