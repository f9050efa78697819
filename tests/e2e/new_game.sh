#!/usr/bin/env bash
# A new game as a player makes one, by clicks and typing alone in a 1024 x 768 window: "New Game", the
# difficulty's Accept, the name "Tester" and Accept, the dog, the name "Rex" and Accept, then "Continue..."
# on both intro pages. The town is drawn, and the save its entry writes names the hero "Tester" of
# generation 0 at difficulty 1 ("Adventurer") with a terrier named "Rex" as his first follower.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display

game=$(e2e_program_folder "$1")
folder=$(dirname "$game")
pid=""
E2E_DESKTOP_PID=""
trap 'status=$?; kill -9 $pid $E2E_DESKTOP_PID 2>/dev/null || true; [ $status -eq 0 ] || e2e_show_logs "$folder/game.log"; e2e_remove_folder "$game"' EXIT
printf 'FULLSCREEN:0\nSCREENWIDTH:1024\nSCREENHEIGHT:768\nSHOWTIPS:0\nVERSION:1.21\n' >"$folder/config.dat"
# The town lies lit behind the interface: neither black nor an intro page.
shows_town()
{
    ! e2e_shows_story_page "$1" && e2e_region_colour "$1" 300 200 424 300 | awk '{ exit !($1 + $2 + $3 > 0.3) }'
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

e2e_paint_desktop
e2e_start_game "$game" "$folder/game.log"
pid=$E2E_PID
window=$(e2e_wait_for_window "$pid")
e2e_enter_game "$pid" "$window" "$folder" new "$folder/SAVE/0.DSG" "Tester" "Rex" || fail "no game was entered"

# The town stands drawn behind the interface: not black, not the intro's pages.
shot=$(e2e_wait_for_picture "$pid" "$window" "$folder" 60 shows_town) || fail "the town is not drawn: $shot"

description=$("$E2E_SESSION" --save "$folder/SAVE/0.DSG" --content "$folder") || fail "the save cannot be described"
grep -q '^save hero "Tester" generation 0 difficulty 1$' <<<"$description" ||
    fail "the save holds another hero: $description"
grep -m 1 '^save follower ' <<<"$description" | grep -q '^save follower "TERRIER" "Rex"$' ||
    fail "the first follower is not the terrier Rex: $description"
grep -q 'Missing file' "$folder/game.log" && fail "a file the road asks for is missing: $(grep 'Missing file' "$folder/game.log")"
e2e_close_game "$pid" "$window"
