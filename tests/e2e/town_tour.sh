#!/usr/bin/env bash
# A tour of the town as a new player sees it: from the start the chest, the widow
# who gives quests and the elder with the master quest are on screen where their
# markers put them, and after a walk up the square so is the crypt over the
# dungeon's entrance; each shows by the pixels around its place, which differ
# from the same view of a town whose content lacks that model. The folk stand
# anywhere within four units of their markers, so each is found by the ring at
# its feet. A click on the widow walks the hero to her and she offers a quest,
# which "Accept" takes: the save the game writes on closing holds it.
#
# The places on screen are worked out from the camera over the hero (see
# e2e_window_point) in an 800 x 600 window: the start is (0, 0, -10), the chest
# stands at (-12, 0, -22), the widow's marker at (-14, 0, 8), the elder's at
# (12, 0, 15) and the crypt's door faces the square at (0, 0, 69).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/common.bash"
e2e_require_display
e2e_require_session
readonly width=800 height=600

game=$(e2e_program_folder "$1")
bare=$(e2e_program_folder "$1")
pid=""
trap 'kill -9 $pid 2>/dev/null || true; e2e_remove_folder "$game"; e2e_remove_folder "$bare"' EXIT
# The pet roams about its master and is no part of the tour: neither town shows it. The bare
# town lacks the models the tour looks for, so their places there show what stands behind them.
for executable in "$game" "$bare"; do
    place=$(dirname "$executable")
    printf 'FULLSCREEN:0\nSCREENWIDTH:%d\nSCREENHEIGHT:%d\nDUNGEONSEED:4321\nSHOWTIPS:0\n' $width $height \
        >"$place/config.dat"
    rm -rf "$place/MONSTERS/TERRIER" "$place/MONSTERS/CAT"
done
rm -rf "$(dirname "$bare")/MONSTERS/TOWNSMAN" "$(dirname "$bare")/PROPS/CHEST" \
    "$(dirname "$bare")/TOWN/PROPS/crypt.mdl"

# Starts the game in the folder of the executable given and goes by the main menu into its game ("Continue
# Game" when a save is there, else "New Game") until the level entry's save.
start_game()
{
    e2e_start_by_menus "$1"
    pid=$E2E_PID
    window=$E2E_WINDOW
    if [ "$(e2e_window_size "$window")" != "${width}x$height" ]; then
        echo "FAIL: the window is not the $width x $height the clicks are worked out for" >&2
        exit 1
    fi
}

click()
{
    e2e_click "$window" "$1" "$2"
}

# The game's screenshots go to the folder of the executable given third.
wait_until_still()
{
    e2e_wait_until_still "$pid" "$window" "$(dirname "$3")" "$1" "$2"
}

point()
{
    e2e_window_point "$@" $width $height
}

# Fails unless the box around the point (px, py, pz) seen from a hero at (hx, hz) differs
# between the two pictures in at least the given number of pixels.
expect_shown()
{
    local what=$1 full=$2 empty=$3 hx=$4 hz=$5 px=$6 py=$7 pz=$8 hw=$9 hh=${10} least=${11} x y
    read -r x y < <(point "$hx" "$hz" "$px" "$py" "$pz")
    expect_shown_at "$what" "$full" "$empty" "$x" "$y" "$hw" "$hh" "$least" "($px, $pz)"
}

# The same for a box around a place on the screen.
expect_shown_at()
{
    local what=$1 full=$2 empty=$3 x=$4 y=$5 hw=$6 hh=$7 least=$8 where=$9 differing
    if [ "$x" -lt "$hw" ] || [ "$y" -lt "$hh" ] || [ "$x" -gt $((width - hw)) ] || [ "$y" -gt $((height - hh)) ]; then
        echo "FAIL: $what at $where lies off the screen ($x, $y)" >&2
        exit 1
    fi
    # The box on the virtual screen the pictures are compared by.
    differing=$(e2e_region_differing "$full" "$empty" $(((x - hw) * 1024 / width)) $(((y - hh) * 768 / height)) \
        $((2 * hw * 1024 / width)) $((2 * hh * 768 / height)))
    if [ "$differing" -lt "$least" ]; then
        echo "FAIL: $what is not drawn at its marker: $differing pixels around ($x, $y) differ from the town without it" >&2
        exit 1
    fi
    echo "$what: $differing pixels around ($x, $y)"
}

# A townsperson stands within four units of the marker (px, pz) seen from the start: finds the ring at
# the feet in the box those four units span on the screen, fails unless the figure above it is drawn,
# and leaves the middle of the figure, where a click on the person lands, in person_x and person_y.
person_x="" person_y=""
expect_person()
{
    local what=$1 full=$2 empty=$3 px=$4 pz=$5 x y head feet rx ry
    read -r x y < <(point 0 -10 "$px" 0 "$pz")
    read -r _ head < <(point 0 -10 "$px" 3 "$pz")
    read -r rx ry < <(e2e_ring_centre "$full" "$empty" "$x" "$y" 72 57)
    if [ -z "$ry" ]; then
        echo "FAIL: $what stands nowhere within reach of the marker at ($px, $pz) around ($x, $y)" >&2
        exit 1
    fi
    feet=$ry
    person_x=$rx
    person_y=$((feet - (y - head)))
    expect_shown_at "$what" "$full" "$empty" "$person_x" "$person_y" 16 34 200 "($px, $pz)"
}

describe()
{
    "$E2E_SESSION" --save "$1"
}

hero_place()
{
    describe "$1" | sed -n 's/^save depth 0 .* hero \([-0-9.]*\) \([-0-9.]*\)$/\1 \2/p'
}

# The start: a new game in each town, the first still picture of each.
start_game "$bare"
start_bare=$(wait_until_still 200 "the bare town's start" "$bare")
e2e_close_game "$pid" "$window"
start_game "$game"
start_full=$(wait_until_still 200 "the town's start" "$game")
expect_shown "the chest" "$start_full" "$start_bare" 0 -10 -12 0.8 -22 16 14 60
expect_person "the elder" "$start_full" "$start_bare" 12 15
expect_person "the widow" "$start_full" "$start_bare" -14 8

# The widow's offer: a click on her walks the hero there and opens it, which holds the world
# still; "Accept" (the confirm dialog's first button at (424, 588) of the 1024 x 768 screen)
# takes the quest, and closing the window saves the game with it.
click "$person_x" "$person_y"
wait_until_still 0 "the widow's offer" "$game" >/dev/null
click $((424 * width / 1024)) $((588 * height / 768))
sleep 1
e2e_close_game "$pid" "$window"
# Read whole: a grep that stops at its match would close the pipe on the description, and pipefail would
# then fail a save that carries the quest.
if ! describe "$(dirname "$game")/SAVE/0.DSG" | grep '^save quests 1$' >/dev/null; then
    echo "FAIL: the hero does not carry the widow's quest:" >&2
    describe "$(dirname "$game")/SAVE/0.DSG" >&2
    exit 1
fi

# Up the square toward the crypt from the start (the bare town's save holds the hero there), then
# the same view in the town without the crypt.
cp "$(dirname "$bare")/SAVE/0.DSG" "$(dirname "$game")/SAVE/0.DSG"
start_game "$game"
read -r walk_x walk_y < <(point 0 -10 0 0 30)
click "$walk_x" "$walk_y"
walked=$(wait_until_still 200 "the walk up the square" "$game")
e2e_close_game "$pid" "$window"
read -r hx hz < <(hero_place "$(dirname "$game")/SAVE/0.DSG")
if [ -z "$hz" ] || ! awk -v z="$hz" 'BEGIN { exit !(z >= 20 && z <= 50) }'; then
    echo "FAIL: the walk up the square ended at '$hx $hz'" >&2
    exit 1
fi
cp "$(dirname "$game")/SAVE/0.DSG" "$(dirname "$bare")/SAVE/0.DSG"
start_game "$bare"
walked_bare=$(wait_until_still 200 "the bare town's square" "$bare")
e2e_close_game "$pid" "$window"
expect_shown "the crypt over the entrance" "$walked" "$walked_bare" "$hx" "$hz" 0 3 69 20 24 300
echo "PASS: the town shows its chest, quest givers and entrance where their markers are, and the widow offers a quest"
