#!/usr/bin/env bash
# The dungeon entrance taken by the mouse alone, from the main menu on: a new game's hero walks from the
# town's start toward the entrance on one click, closing the window keeps where
# he got to, and in the next start a click on the entrance walks him onto it and
# a click on the question's "Yes" enters depth 1, whose entry saves the game. The level is the one the seed gives: the headless session,
# continuing the save, builds a depth where the hero stands on open ground, and a
# second program folder that plays the same game from its town on the same
# clicks saves the same depth of the same seed, cell for cell. A second start in
# the first folder continues at depth 1 with the same gold, and draws a dungeon,
# not the town.
#
# The clicks are worked out from the camera the game puts over the hero (60
# units away along (0.35, 0.86, -0.35), a 45 degree view, the cursor's ray as the
# game casts it onto the ground) in a 640 x 480 window: the town's START is
# (0, 0, -10), its DUNGEONENTRANCE (0, 0, 70) with a box 4.8 units wide and 10
# tall. How far the first walk goes depends on how many frames see the button
# held, which a loaded machine changes, so the entrance is aimed at from where
# the save says the walk ended.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display
e2e_require_session

game=$(e2e_program_folder "$1")
other=$(e2e_program_folder "$1")
folder=$(dirname "$game")
pid=""
trap 'status=$?; kill -9 $pid 2>/dev/null || true; [ $status -eq 0 ] || e2e_show_logs "$folder/game.log" "$(dirname "$other")/game.log"; e2e_remove_folder "$game"; e2e_remove_folder "$other"' EXIT
for place in "$folder" "$(dirname "$other")"; do
    # Without tips no window covers the town or holds the game still at an entry.
    printf 'FULLSCREEN:0\nSCREENWIDTH:640\nSCREENHEIGHT:480\nDUNGEONSEED:4321\nSHOWTIPS:0\n' >"$place/config.dat"
done

# Ground 46.4 units ahead of the hero toward +z, at the window's top edge: the
# walk ends about 37 units up the town's middle line, further the longer the
# button is seen held (the hero walks on toward the cursor meanwhile).
readonly walk_x=595 walk_y=2
# The confirm dialog's first button, centred at (424, 460) of the 1024 x 768
# virtual screen.
readonly yes_x=265 yes_y=287

# Starts the game in the folder of the executable given, goes by the main menu
# into the game ("Continue Game" when a save is there, else "New Game") and waits
# for its level entry: the save appears or is replaced (the file is renamed into
# place, so its inode changes). Leaves the process in pid and the window in window.
start_game()
{
    e2e_start_by_menus "$1"
    pid=$E2E_PID
    window=$E2E_WINDOW
    if [ "$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')" != "640x480" ]; then
        echo "FAIL: the window is not the 640 x 480 the clicks are worked out for" >&2
        exit 1
    fi
}

close_game()
{
    e2e_close_game "$pid" "$window"
}

# What a save says of itself and of the level the game builds from it (the
# session reads the built game's content).
describe()
{
    "$E2E_SESSION" --save "$1"
}

# From a start in the town to depth 1 by clicks. Leaves the town's first picture
# in town and a copy of the town's entry save in town_save.
descend_by_clicks()
{
    local executable=$1 save entry
    folder_now=$(dirname "$executable")
    save="$folder_now/SAVE/0.DSG"
    start_game "$executable"
    town_save="$folder_now/town.DSG"
    cp "$save" "$town_save"
    # The picture comes from a frame drawn after the entry: the town takes input from here on.
    town=$(e2e_screenshot "$pid" "$window" "$folder_now")
    e2e_click "$window" "$walk_x" "$walk_y"
    e2e_wait_until_still "$pid" "$window" "$folder_now" 20000 "the walk toward the entrance" >/dev/null || stop_and_tell "$save"
    close_game
    # The save says where the walk ended; the next start shows the hero there.
    local at hx hz
    at=$(describe "$save" | sed -n 's/^save depth 0 .* hero \([-0-9.]*\) \([-0-9.]*\)$/\1 \2/p')
    read -r hx hz <<<"$at"
    if [ -z "$hz" ] || ! awk -v z="$hz" 'BEGIN { exit !(z >= 24 && z <= 62) }'; then
        echo "FAIL: the walk toward the entrance ended at '$at', not up the town's middle line" >&2
        exit 1
    fi
    start_game "$executable"
    entry=$(stat -c %i "$save")
    # Four units up the entrance's box, the middle of its picture.
    e2e_click "$window" $(e2e_window_point "$hx" "$hz" 0 4 70)
    # The hero walks onto the entrance and asks; the question holds the world still, so two
    # pictures in a row are the same to the pixel.
    e2e_wait_until_still "$pid" "$window" "$folder_now" 0 "the walk onto the entrance" >/dev/null || stop_and_tell "$save"
    e2e_click "$window" "$yes_x" "$yes_y"
    # Every level entry saves.
    e2e_wait_for_file "$pid" "$save" "$entry"
}

# Closing the window saves where the hero got to; says so and fails.
stop_and_tell()
{
    e2e_close_game "$pid" "$window" || true
    echo "FAIL: the hero got to: $(describe "$1" | head -n 1)" >&2
    exit 1
}

# Fails unless the description is of a save at depth 1 whose hero stands on open
# ground of the level the session builds from the saved seed (the program put him
# on a clear spot near its stairs up).
expect_depth_one()
{
    local description=$1 what=$2
    if ! grep -q '^save depth 1 ' <<<"$description" || ! grep -q '^level depth 1 .* open yes$' <<<"$description"; then
        echo "FAIL: $what is not a save at depth 1 with the hero on the open ground of its seed's level:" >&2
        echo "$description" >&2
        exit 1
    fi
}

descend_by_clicks "$game"
first_town=$town
first_town_save=$town_save
entered=$(describe "$folder/SAVE/0.DSG")
close_game
expect_depth_one "$entered" "the first run's entry save"

# The same game from its town in a second folder, on the same clicks: a new game takes its
# seed from the clock, so the first run's town entry is what plays the seed again.
mkdir -p "$(dirname "$other")/SAVE"
cp "$first_town_save" "$(dirname "$other")/SAVE/0.DSG"
descend_by_clicks "$other"
again=$(describe "$(dirname "$other")/SAVE/0.DSG")
close_game
expect_depth_one "$again" "the second run's entry save"
if [ "$(grep '^level ' <<<"$entered" | cut -d' ' -f1-6)" != "$(grep '^level ' <<<"$again" | cut -d' ' -f1-6)" ]; then
    echo "FAIL: one seed saved two levels:" >&2
    echo "$entered" >&2
    echo "$again" >&2
    exit 1
fi

# The second start in the first folder continues the game closed at depth 1.
folder_now=$folder
closed=$(describe "$folder/SAVE/0.DSG")
start_game "$game"
continued=$(e2e_screenshot "$pid" "$window" "$folder")
close_game
reopened=$(describe "$folder/SAVE/0.DSG")
expect_depth_one "$reopened" "the second start's save"
gold=$(sed -n 's/^save depth 1 seed [0-9]* gold \([0-9]*\) .*/\1/p' <<<"$closed")
if [ -z "$gold" ] || ! grep -q "^save depth 1 seed [0-9]* gold $gold " <<<"$reopened"; then
    echo "FAIL: the continued game does not hold the gold saved at depth 1:" >&2
    echo "$closed" >&2
    echo "$reopened" >&2
    exit 1
fi
pixels=$(identify -format '%[fx:w*h]' "$first_town")
from_town=$(e2e_pixels_differing "$first_town" "$continued")
if [ "$from_town" -lt $((pixels / 2)) ]; then
    echo "FAIL: the continued game looks like the town ($from_town of $pixels pixels differ)" >&2
    exit 1
fi
echo "PASS: clicks take the hero into depth 1 (seed $(sed -n 's/^level depth 1 seed \([0-9]*\) .*/\1/p' <<<"$entered")), the seed builds that level again, and the next start continues there with $gold gold"
