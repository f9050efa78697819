#!/usr/bin/env bash
# With a windowed configuration the game opens its 640 x 480 window, keeps
# drawing, and ends with exit code 0 when the window's close button is pressed.
# A first start with no settings file at all closes just as cleanly and leaves
# its settings behind.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display

windowed=$(e2e_program_folder "$1")
fresh=$(e2e_program_folder "$1")
pid=""
trap 'kill -9 $pid 2>/dev/null || true; e2e_remove_folder "$windowed"; e2e_remove_folder "$fresh"' EXIT
printf 'FULLSCREEN:0\n' >"$(dirname "$windowed")/config.dat"

e2e_start_game "$windowed"
pid=$E2E_PID
window=$(e2e_wait_for_window "$pid")
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: *//p')
if [ "$geometry" != "640x480" ]; then
    echo "FAIL: window is $geometry, expected 640x480" >&2
    exit 1
fi
# A few seconds of frames: the game must still be running.
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the game stopped on its own" >&2
    exit 1
fi
"$E2E_CLOSE_WINDOW" "$window"
e2e_wait_exit "$pid"
if [ "$E2E_RC" != "0" ]; then
    echo "FAIL: exit code $E2E_RC after closing the window" >&2
    exit 1
fi

e2e_start_game "$fresh"
pid=$E2E_PID
window=$(e2e_wait_for_window "$pid")
sleep 1
"$E2E_CLOSE_WINDOW" "$window"
e2e_wait_exit "$pid"
if [ "$E2E_RC" != "0" ]; then
    echo "FAIL: exit code $E2E_RC after closing the first start's window" >&2
    exit 1
fi
if ! grep -q '^SCREENWIDTH:[0-9]' "$(dirname "$fresh")/config.dat"; then
    echo "FAIL: the first start did not save its settings" >&2
    exit 1
fi
echo "PASS: window opened at 640x480 and closed cleanly; a first start closes cleanly too"
