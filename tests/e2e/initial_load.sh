#!/usr/bin/env bash
# The first start on the sample content compresses every picture once (a DDS
# cache beside each PNG), stores the data version in its settings and keeps
# running; the second start deletes and writes no file of the content.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display

game=$(e2e_program_folder "$1")
folder=$(dirname "$game")
pid=""
trap 'status=$?; kill -9 $pid 2>/dev/null || true; [ $status -eq 0 ] || e2e_show_logs "$folder/game.log"; e2e_remove_folder "$game"' EXIT
printf 'FULLSCREEN:0\n' >"$folder/config.dat"
# A cache left by an older version goes before it could be used.
printf 'stale' >"$folder/TOWN/grass.DDS"

# Starts the game, waits until it has stored the data version and entered the town by the main menu ("New
# Game" the first time, "Continue Game" the second; the entry saves the game: the save appears or is renamed
# into place), then closes it. Both starts load the same pictures that way, the town's among them, so what
# the first wrote the second has to find; closing at an earlier point would leave that to how fast the
# machine runs.
run_once()
{
    e2e_start_by_menus "$game"
    pid=$E2E_PID
    window=$E2E_WINDOW
    for _ in $(seq 1 600); do
        grep -q "^VERSION:$E2E_DATA_VERSION" "$folder/config.dat" && break
        sleep 0.1
    done
    if ! grep -q "^VERSION:$E2E_DATA_VERSION" "$folder/config.dat"; then
        echo "FAIL: the data version was not stored" >&2
        exit 1
    fi
    # The town is drawn by now: waiting for the cleared frame would wait for what no longer comes.
    e2e_close_running "$pid" "$window"
}

run_once
pictures=0
while IFS= read -r picture; do
    pictures=$((pictures + 1))
    cache=$(find "$(dirname "$picture")" -maxdepth 1 -iname "$(basename "${picture%.*}").dds" | head -n 1)
    if [ -z "$cache" ] || [ "$(head -c 4 "$cache")" != "DDS " ]; then
        echo "FAIL: no compressed cache beside $picture" >&2
        exit 1
    fi
done < <(find "$folder" -iname '*.png' -o -iname '*.jpg')
if [ "$pictures" -eq 0 ]; then
    echo "FAIL: the sample content holds no picture" >&2
    exit 1
fi

before=$(e2e_folder_listing "$folder")
run_once
after=$(e2e_folder_listing "$folder")
if [ "$before" != "$after" ]; then
    echo "FAIL: the second start changed the content:" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    exit 1
fi
echo "PASS: the first start compressed $pictures pictures and stored the data version; the second changed nothing"
