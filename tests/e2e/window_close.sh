#!/usr/bin/env bash
# With a windowed configuration the game opens its 640 x 480 window, clears it
# to black first, keeps drawing, and ends with exit code 0 when the
# window's close button is pressed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display

windowed=$(e2e_program_folder "$1")
pid=""
E2E_DESKTOP_PID=""
trap 'kill -9 $pid $E2E_DESKTOP_PID 2>/dev/null || true; e2e_remove_folder "$windowed"' EXIT
printf 'FULLSCREEN:0\n' >"$(dirname "$windowed")/config.dat"

e2e_paint_desktop
e2e_start_game "$windowed"
pid=$E2E_PID
window=$(e2e_wait_for_window "$pid")
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: *//p')
if [ "$geometry" != "640x480" ]; then
    echo "FAIL: window is $geometry, expected 640x480" >&2
    exit 1
fi
# A few seconds of frames: the game must still be running.
e2e_run_then_close "$pid" "$window"

echo "PASS: window opened at 640x480, drew it and closed cleanly"
