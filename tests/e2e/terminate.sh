#!/usr/bin/env bash
# A termination request from outside (the session ending) closes the game the
# way its close button does: exit code 0 and the settings saved.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display

game=$(e2e_program_folder "$1")
pid=""
trap 'kill -9 $pid 2>/dev/null || true; e2e_remove_folder "$game"' EXIT
printf 'FULLSCREEN:0\n' >"$(dirname "$game")/config.dat"

e2e_start_game "$game"
pid=$E2E_PID
e2e_wait_for_window "$pid" >/dev/null
sleep 1
kill -TERM "$pid"
e2e_wait_exit "$pid"
if [ "$E2E_RC" != "0" ]; then
    echo "FAIL: exit code $E2E_RC after SIGTERM" >&2
    exit 1
fi
if ! grep -q '^SCREENWIDTH:[0-9]' "$(dirname "$game")/config.dat"; then
    echo "FAIL: the settings were not saved on the way out" >&2
    exit 1
fi
echo "PASS: SIGTERM closes the game cleanly"
