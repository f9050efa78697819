#!/usr/bin/env bash
# A first start with no settings file takes the defaults (full screen, a size
# picked for the machine), draws its whole screen, closes
# cleanly on the close request and leaves its settings file behind. It runs on
# an X server of its own: the mode changes of a full-screen start must not reach
# the display the other tests share.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display
if [ -z "${E2E_OWN_SERVER:-}" ]; then
    export E2E_OWN_SERVER=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "${BASH_SOURCE[0]}" "$@"
fi

game=$(e2e_program_folder "$1")
pid=""
E2E_DESKTOP_PID=""
trap 'kill -9 $pid $E2E_DESKTOP_PID 2>/dev/null || true; e2e_remove_folder "$game"' EXIT

e2e_paint_desktop
e2e_start_game "$game"
pid=$E2E_PID
window=$(e2e_wait_for_window "$pid")
e2e_run_then_close "$pid" "$window" "the first start's window"
settings="$(dirname "$game")/config.dat"
if ! grep -q '^SCREENWIDTH:[0-9]' "$settings" || ! grep -q '^FULLSCREEN:1' "$settings"; then
    echo "FAIL: the first start did not save its settings" >&2
    exit 1
fi
echo "PASS: a first start runs on the defaults, draws, closes cleanly and saves its settings"
