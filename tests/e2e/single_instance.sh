#!/usr/bin/env bash
# A second start while the game runs ends without a window of its own; once the
# first is killed outright, the next start works again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display

game=$(e2e_program_folder "$1")
pids=""
trap 'for p in $pids; do kill -9 $p 2>/dev/null || true; done; e2e_remove_folder "$game"' EXIT
# Windowed: a full-screen game killed outright could leave the shared test
# display in its mode.
printf 'FULLSCREEN:0\n' >"$(dirname "$game")/config.dat"

e2e_start_game "$game"
first=$E2E_PID
pids="$first"
e2e_wait_for_window "$first" >/dev/null

e2e_start_game "$game"
second=$E2E_PID
pids="$pids $second"
e2e_wait_exit "$second"
if [ "$E2E_RC" != "0" ]; then
    echo "FAIL: the second instance exited with $E2E_RC" >&2
    exit 1
fi
if [ "$(e2e_count_windows "$first" "$second")" != "1" ]; then
    echo "FAIL: expected exactly one game window while the first runs" >&2
    exit 1
fi

kill -9 "$first"
wait "$first" 2>/dev/null || true

e2e_start_game "$game"
third=$E2E_PID
pids="$pids $third"
window=$(e2e_wait_for_window "$third")
"$E2E_CLOSE_WINDOW" "$window"
e2e_wait_exit "$third"
if [ "$E2E_RC" != "0" ]; then
    echo "FAIL: the start after the crash exited with $E2E_RC" >&2
    exit 1
fi
echo "PASS: second instance refused; start after SIGKILL works"
