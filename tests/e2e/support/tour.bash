# What the tours of the real program share, beside common.bash: each tour runs on an X server of its own (so
# tours run side by side, and beside the tests on the shared display), names the step it is at, and on a
# failure says which step and which region of the screen failed and leaves the last picture it took in its
# output folder (E2E_OUTPUT, else tour-output/NAME under the working folder). The game, the X server and the
# program folder go when the tour ends, however it ends.

TOUR_STEP="starting"
TOUR_SHOT=""
TOUR_GAME=""
TOUR_FOLDER=""
TOUR_XVFB_PID=""

# Starts the X server, copies the program folder and sets the clean-up; leaves the copied executable in
# TOUR_GAME and its folder in TOUR_FOLDER.
tour_begin()
{
    local name=$1 game=$2 ready
    TOUR_OUTPUT=${E2E_OUTPUT:-$PWD/tour-output/$name}
    rm -rf "$TOUR_OUTPUT"
    mkdir -p "$TOUR_OUTPUT"
    trap tour_end EXIT
    # The server picks a free display itself and writes its number: two tours starting at once never
    # pick the same one.
    ready=$(mktemp "${TMPDIR:-/tmp}/dorn_tour_display.XXXXXX")
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" 2>/dev/null &
    TOUR_XVFB_PID=$!
    for _ in $(seq 1 100); do
        [ -s "$ready" ] && break
        sleep 0.1
    done
    if [ ! -s "$ready" ]; then
        rm -f "$ready"
        echo "FAIL: step '$TOUR_STEP': the tour's X server did not start" >&2
        exit 1
    fi
    export DISPLAY=":$(tr -d '\n' <"$ready")"
    rm -f "$ready"
    echo "display $DISPLAY"
    # The game falls back to no display at all when it cannot reach this one: the server must answer first.
    if [ "$(xdotool getdisplaygeometry 2>/dev/null)" != "1280 1024" ]; then
        echo "FAIL: step '$TOUR_STEP': the tour's X server $DISPLAY does not answer" >&2
        exit 1
    fi
    e2e_require_display
    TOUR_GAME=$(e2e_program_folder "$game")
    TOUR_FOLDER=$(dirname "$TOUR_GAME")
}

tour_end()
{
    local status=$?
    if [ -n "${E2E_PID:-}" ]; then
        kill -9 "$E2E_PID" 2>/dev/null || true
        wait "$E2E_PID" 2>/dev/null || true
    fi
    if [ "$status" -ne 0 ] && [ -n "$TOUR_FOLDER" ] && [ -f "$TOUR_FOLDER/game.log" ]; then
        cp "$TOUR_FOLDER/game.log" "$TOUR_OUTPUT/" 2>/dev/null || true
    fi
    [ -n "$TOUR_GAME" ] && e2e_remove_folder "$TOUR_GAME"
    if [ -n "$TOUR_XVFB_PID" ]; then
        kill "$TOUR_XVFB_PID" 2>/dev/null || true
        wait "$TOUR_XVFB_PID" 2>/dev/null || true
    fi
}

tour_step()
{
    TOUR_STEP=$1
    echo "step: $1"
}

# A picture of the game's next frame, kept as the tour's last picture.
tour_shot()
{
    TOUR_SHOT=$(e2e_screenshot "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER") || tour_fail "the whole window" "no picture came"
    cp "$TOUR_SHOT" "$TOUR_OUTPUT/last.bmp"
}

# A key held until the game has drawn a frame that saw it held (e2e_press_seen), that frame kept as the
# last picture.
tour_press()
{
    TOUR_SHOT=$(e2e_press_seen "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER" "$1") || tour_fail "the whole window" "no picture came"
    cp "$TOUR_SHOT" "$TOUR_OUTPUT/last.bmp"
}

# The same for a click at a point of the 1024 x 768 virtual screen in the 640 x 480 window: the pointer
# rests there for a frame (what it hovers is known), the button is held for a frame, then let go.
tour_click()
{
    xdotool mousemove --window "$E2E_WINDOW" $(($1 * 640 / 1024)) $(($2 * 480 / 768))
    tour_shot
    xdotool mousedown 1
    tour_shot
    xdotool mouseup 1
}

# A line typed into the debug console and run (e2e_console).
tour_console()
{
    e2e_console "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER" "$1" || tour_fail "the whole window" "the console took no line"
}

# Says what failed where, with the last picture, and ends the tour.
tour_fail()
{
    local region=$1 what=$2
    echo "FAIL: step '$TOUR_STEP': region $region: $what (last picture: $TOUR_OUTPUT/last.bmp)" >&2
    e2e_show_logs "$TOUR_FOLDER/game.log"
    exit 1
}

# Waits up to a minute of fresh pictures for the box of the virtual screen (x y w h) to pass the test of its
# mean colour, and fails if it never does: what a frame brings on (a dialog, a fade) comes in frames, and a
# busy machine draws few of them a second.
tour_wait_for()
{
    local what=$1 test=$2 x=$3 y=$4 w=$5 h=$6 colour=""
    for _ in $(seq 1 120); do
        tour_shot
        colour=$(e2e_mean_colour "$TOUR_SHOT" "$x" "$y" "$w" "$h")
        "$test" "$colour" && return 0
        sleep 0.5
    done
    tour_fail "$x,$y ${w}x$h" "$what: the mean colour $colour never became $test"
}

# Fails unless the box of the virtual screen (x y w h) passes the test of its mean colour (covered) or
# fails it (clear) in a fresh picture.
tour_expect()
{
    local what=$1 want=$2 test=$3 x=$4 y=$5 w=$6 h=$7 colour
    tour_shot
    colour=$(e2e_mean_colour "$TOUR_SHOT" "$x" "$y" "$w" "$h")
    if [ "$want" = covered ] && ! "$test" "$colour"; then
        tour_fail "$x,$y ${w}x$h" "$what: the mean colour $colour is not $test"
    fi
    if [ "$want" = clear ] && "$test" "$colour"; then
        tour_fail "$x,$y ${w}x$h" "$what: the mean colour $colour is $test where nothing should be"
    fi
}
