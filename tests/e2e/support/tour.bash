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
E2E_DESKTOP_PID=""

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
    # pick the same one. It must not reset when its last client goes: the checks below and a game that
    # ends leave it without one, and a game connecting while it resets found a 1024 x 768 desktop with no
    # device to draw on and ended at once (one start in thirty side by side).
    ready=$(mktemp "${TMPDIR:-/tmp}/dorn_tour_display.XXXXXX")
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$ready" 2>/dev/null &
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
    # This server is the tour's own already: the checks must not start the script again on yet another.
    export E2E_OWN_DISPLAY=1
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
    [ -z "$E2E_DESKTOP_PID" ] || kill "$E2E_DESKTOP_PID" 2>/dev/null || true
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

# The same for a click at a point of the 1024 x 768 virtual screen, scaled to the window: the pointer
# rests there for a frame (what it hovers is known), then the button is held as e2e_press_held holds it:
# until a picture saved after one saved after the press, so a frame that began after the press has read
# it (the first picture may come from the frame under way at the press, which let go unseen before its
# next frame looked).
tour_click()
{
    local first
    e2e_point_virtual "$E2E_WINDOW" "$1" "$2" || tour_fail "$1,$2" "the pointer did not get there"
    tour_shot
    xdotool mousedown 1
    tour_shot
    first=$TOUR_SHOT
    TOUR_SHOT=$(e2e_screenshot "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER" "$first") || {
        xdotool mouseup 1
        tour_fail "$1,$2" "no picture came while the button was held"
    }
    xdotool mouseup 1
    cp "$TOUR_SHOT" "$TOUR_OUTPUT/last.bmp"
}

# Closes the game's window the way a window manager would; the tour fails unless the game ends with exit
# code 0.
tour_close_game()
{
    e2e_close_game "$E2E_PID" "$E2E_WINDOW" || tour_fail "the whole window" "the game did not end with exit code 0"
    E2E_PID=""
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

# Waits up to the seconds for a picture that passes the test (a function of the picture, as for
# e2e_wait_for_picture), kept as the last picture; else the tour fails naming the region and what never came.
tour_wait_for()
{
    local seconds=$1 test=$2 region=$3 what=$4 status=0
    TOUR_SHOT=$(e2e_wait_for_picture "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER" "$seconds" "$test") || status=1
    [ -z "$TOUR_SHOT" ] || cp "$TOUR_SHOT" "$TOUR_OUTPUT/last.bmp"
    [ "$status" -eq 0 ] || tour_fail "$region" "$what"
}

# Starts the game of the tour's folder, its error stream into game.log, and waits for its window.
tour_start_game()
{
    e2e_start_game "$TOUR_GAME" "$TOUR_FOLDER/game.log"
    E2E_WINDOW=$(e2e_wait_for_window "$E2E_PID") || tour_fail "the whole window" "the game opened no window"
}

# The console's "descend" asks to go down and "Yes" enters depth 1, whose entry saves.
tour_descend()
{
    local save=$TOUR_FOLDER/SAVE/0.DSG entry description
    entry=$(stat -c %i "$save")
    tour_console "descend"
    tour_expect "the question to go down" covered e2e_is_stone 290 335 190 60
    tour_click 424 460
    e2e_wait_for_file "$E2E_PID" "$save" "$entry" || tour_fail "the whole window" "no level entry saved"
    description=$("$E2E_SESSION" --save "$save") || tour_fail "none" "the entry save does not read"
    grep -q '^save depth 1 ' <<<"$description" || tour_fail "none" "the entry save is not of depth 1: $description"
}
