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
TOUR_SAVE=""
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
    # The display is the tour's own: the scripts' own move to one (e2e_require_display) is not needed.
    export E2E_OWN_DISPLAY=1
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
    echo "step at ${SECONDS} s: $1"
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
# next frame looked). The third argument names another button than the left (3, the right).
tour_click()
{
    e2e_point_virtual "$E2E_WINDOW" "$1" "$2" || tour_fail "$1,$2" "the pointer did not get there"
    tour_hold_button "$1,$2" "${3:-1}"
}

# The same at a pixel of the window, with the button given third (1 unless given; 3 is the right one).
tour_click_pixel()
{
    e2e_point_window "$E2E_WINDOW" "$1" "$2" >&2 || tour_fail "$1,$2 (window)" "the pointer did not get there"
    tour_hold_button "$1,$2 (window)" "${3:-1}"
}

# Holds the button given where the pointer rests, as tour_click says; the region is named on failure.
tour_hold_button()
{
    local region=$1 button=$2 first
    tour_shot
    xdotool mousedown "$button"
    tour_shot
    first=$TOUR_SHOT
    TOUR_SHOT=$(e2e_screenshot "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER" "$first") || {
        xdotool mouseup "$button"
        tour_fail "$region" "no picture came while the button was held"
    }
    xdotool mouseup "$button"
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

# Waits up to a minute of fresh pictures for one that passes the test (a command given after the region the
# failure names, with the picture as its last argument), and fails if none does: what a frame brings on (a
# dialog, a fade) comes in frames, and a busy machine draws few of them a second.
tour_wait_until()
{
    local what=$1 region=$2
    shift 2
    for _ in $(seq 1 120); do
        tour_shot
        "$@" "$TOUR_SHOT" && return 0
        sleep 0.5
    done
    tour_fail "$region" "$what never came"
}

# Whether the box of the virtual screen (x y w h) of a picture passes the test of its mean colour.
tour_box_passes()
{
    "$1" "$(e2e_mean_colour "$6" "$2" "$3" "$4" "$5")"
}

# The same for the box of the virtual screen (x y w h) to pass the test of its mean colour.
tour_wait_for_box()
{
    tour_wait_until "$1 ($2 at $3,$4 ${5}x$6)" "$3,$4 ${5}x$6" tour_box_passes "$2" "$3" "$4" "$5" "$6"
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

# "Yes" under the question to travel that stands on the screen enters the depth given, whose entry save must
# hold it; that save's description (session --save) stays in TOUR_SAVE.
tour_yes_to_depth()
{
    local depth=$1 save=$TOUR_FOLDER/SAVE/0.DSG entry
    entry=$(stat -c %i "$save")
    tour_click 424 460
    e2e_wait_for_file "$E2E_PID" "$save" "$entry" || tour_fail "the whole window" "no level entry saved"
    TOUR_SAVE=$("$E2E_SESSION" --save "$save") || tour_fail "none" "the entry save does not read"
    grep -q "^save depth $depth " <<<"$TOUR_SAVE" ||
        tour_fail "none" "the entry save is not of depth $depth: $TOUR_SAVE"
}

# A line of the console that travels ("descend", "descend 2", "ascend") asks its question, and "Yes" enters
# the depth given (tour_yes_to_depth).
tour_travel()
{
    tour_console "$1"
    tour_wait_until "the question of \"$1\"" "290,335 190x60" e2e_shows_popup
    tour_yes_to_depth "$2"
}

# The patches of two pictures of the window that differ by more than a fifth of the colour range, within
# the window box given (x y w h, the whole window unless given), each of a hundred pixels or more once the
# differing pixels are grown by two each way (so a plate's letters make one patch): one a line as "x y w h"
# of its bounding box in window pixels, the largest first. Whatever else moved between the two
# (the pet, a flame) makes patches of its own, mostly smaller than a name plate or an item's picture.
tour_changed_boxes()
{
    local a=$1 b=$2
    if [ -n "${6:-}" ]; then
        a="$a[${5}x${6}+${3}+${4}]"
        b="$b[${5}x${6}+${3}+${4}]"
    fi
    convert "$a" "$b" +repage -compose difference -composite -colorspace gray -threshold 20% \
        -morphology Dilate Square:2 -define connected-components:verbose=true -define connected-components:area-threshold=100 \
        -connected-components 8 null: 2>/dev/null |
        awk -v left="${3:-0}" -v top="${4:-0}" '
            /gray\(255\)|srgb\(255,255,255\)|white/ {
                split($2, g, /[x+]/)
                printf "%d %d %d %d %d\n", $4, g[3] + left, g[4] + top, g[1], g[2]
            }' | sort -k1,1nr | cut -d' ' -f2-
}

# How many pixels of a window box (x y w h) differ between two pictures by more than a fifth of the range.
tour_pixels_differing()
{
    local box="${5}x${6}+${3}+${4}"
    { compare -metric AE -fuzz 20% "$1[$box]" "$2[$box]" null: 2>&1 || true; } | awk '{printf "%d\n", $1}'
}

# The largest of them, or nothing. The list is read whole: a reader that left early would kill the writer,
# and under pipefail the caller's assignment would end the tour with nothing said.
tour_changed_box()
{
    tour_changed_boxes "$@" | awk 'NR == 1'
}

# The pointer goes to rest on the heads-up bar's lower edge, over no item, window or creature of the world,
# and a picture is taken: pictures to be compared are taken with the pointer there, so neither it nor a
# tooltip of what it hovers differs between them.
tour_rest_pointer()
{
    xdotool mousemove --window "$E2E_WINDOW" 320 476
    tour_shot
}

# A key held over a picture of the game: the frame that takes it has seen the key go down (tour_press), and
# the key goes up after. The picture stays in TOUR_SHOT.
tour_shot_holding()
{
    xdotool keydown --window "$E2E_WINDOW" "$1"
    tour_shot
    xdotool keyup --window "$E2E_WINDOW" "$1"
}

# The boxes ("x y w h", window pixels) of what Alt shows in four pictures: one without it (plain), two with
# it held (on, held) and one after (after). A pixel is a plate's when both pictures with Alt differ from
# those without and nothing moved there between the two of either kind: what walks by (the pet, the folk,
# a rat) is left out pixel by pixel, so a plate beside the walking pet is a box of its own. Plates overlap
# where items lie close together, and each shows at least a stretch of its lower edge: a box taller than
# one plate gives one plate's box (27 pixels high) above each such stretch (tour_plate_edges).
tour_plate_boxes()
{
    local plain=$1 on=$2 held=$3 after=$4 mask
    mask=$(mktemp "${TMPDIR:-/tmp}/dorn_tour_plates.XXXXXX.png")
    convert \( "$plain" "$on" -compose difference -composite -colorspace gray -threshold 20% \) \
        \( "$after" "$held" -compose difference -composite -colorspace gray -threshold 20% \) \
        -compose multiply -composite \
        \( "$on" "$held" -compose difference -composite -colorspace gray -threshold 10% -negate \) \
        -compose multiply -composite \
        \( "$plain" "$after" -compose difference -composite -colorspace gray -threshold 10% -negate \) \
        -compose multiply -composite -morphology Dilate Square:2 "$mask"
    convert "$mask" -define connected-components:verbose=true -define connected-components:area-threshold=100 \
        -connected-components 8 null: 2>/dev/null |
        awk '/gray\(255\)|srgb\(255,255,255\)|white/ { split($2, g, /[x+]/); print g[3], g[4], g[1], g[2] }' |
        tour_join_words |
        while read -r x y w h; do
            if [ "$h" -le 34 ]; then
                echo "$x $y $w $h"
            else
                convert "$mask[${w}x${h}+${x}+${y}]" +repage -depth 8 txt:- | tour_plate_edges "$x" "$y" "$w"
            fi
        done
    rm -f "$mask"
}

# Over dark ground a plate's backdrop shows nothing and only its letters do, each word a box of its own:
# boxes ("x y w h", one a line) of one line of text less than ten pixels apart are joined into one.
tour_join_words()
{
    awk '{ x[NR] = $1; y[NR] = $2; w[NR] = $3; h[NR] = $4 }
        END {
            n = NR
            do {
                joined = 0
                for (i = 1; i <= n; ++i) for (j = 1; j <= n; ++j) {
                    if (i == j || !w[i] || !w[j] || h[i] > 34 || h[j] > 34) continue
                    top = y[i] > y[j] ? y[i] : y[j]
                    bottom = y[i] + h[i] < y[j] + h[j] ? y[i] + h[i] : y[j] + h[j]
                    least = h[i] < h[j] ? h[i] : h[j]
                    if (2 * (bottom - top) < least || x[j] < x[i] || x[j] - (x[i] + w[i]) >= 10) continue
                    right = x[i] + w[i] > x[j] + w[j] ? x[i] + w[i] : x[j] + w[j]
                    low = y[i] + h[i] > y[j] + h[j] ? y[i] + h[i] : y[j] + h[j]
                    y[i] = y[i] < y[j] ? y[i] : y[j]
                    w[i] = right - x[i]
                    h[i] = low - y[i]
                    w[j] = 0
                    joined = 1
                }
            } while (joined)
            for (i = 1; i <= n; ++i) if (w[i]) print x[i], y[i], w[i], h[i]
        }'
}

# The plates whose edges show in a box of a plate mask (its pixels as ImageMagick's txt lists them, the box
# at left, top, of the width given), as tour_plate_boxes prints them. A plate drawn over another hides part
# of its upper or its lower edge, seldom both. The columns whose lowest (or highest) plate pixel lies within
# two pixels of a stretch's first make a stretch; stretches on one level less than 24 pixels apart are one
# edge, broken where something as dark as a plate's backdrop lies under it (the backdrop shows nothing
# there) or a plate in front reaches further. Each edge gives the plate above it (below it); a plate whose
# both edges show is given once.
tour_plate_edges()
{
    awk -F'[,:( ]+' -v left="$1" -v top="$2" -v w="$3" '
        NR > 1 && $3 + 0 > 128 {
            if (!($1 in low) || $2 > low[$1]) low[$1] = $2
            if (!($1 in high) || $2 < high[$1]) high[$1] = $2
        }
        # The edges of one side (the lowest pixels of each column, or the highest) as stretches s..e at b.
        function stretches(edges, from, c, edge, start, base, i, j, k) {
            n = 0
            start = -1
            for (c = 0; c <= w; ++c) {
                edge = (c in edges) ? edges[c] : -100
                if (start >= 0 && (c == w || edge < base - 2 || edge > base + 2)) {
                    # A stretch of a few columns is no edge: a letter reaching down, a corner.
                    if (c - start >= 6) { s[++n] = start; e[n] = c; b[n] = base }
                    start = -1
                }
                if (start < 0 && edge >= 0) { start = c; base = edge }
            }
            for (i = 1; i <= n; ++i) {
                if (gone[i]) continue
                for (j = i + 1; j <= n && s[j] - e[i] < 24; ++j)
                    if (b[j] - b[i] <= 2 && b[i] - b[j] <= 2) {
                        for (k = i + 1; k <= j; ++k) gone[k] = 1
                        e[i] = e[j]
                    }
                if (e[i] - s[i] >= 30) plate(left + s[i], top + b[i] - from, e[i] - s[i])
            }
            split("", gone)
        }
        function plate(x, y, width, i) {
            for (i = 1; i <= found; ++i)
                if ((px[i] - x) ^ 2 <= 16 && (py[i] - y) ^ 2 <= 16 && (pw[i] - width) ^ 2 <= 64) return
            ++found; px[found] = x; py[found] = y; pw[found] = width
            printf "%d %d %d %d\n", x, y, width, 27
        }
        END {
            stretches(low, 26)
            stretches(high, 0)
        }'
}

# The name plates of the items lying in view, nearest the hero first, into TOUR_PLATES (one "x y w h" of
# window pixels each): Alt writes the name of every lying item on a plate over it (the stairs' and other
# fixtures' at the screen's edges), so the plates are what the pictures with Alt held show and those
# before and after it without do not (tour_plate_boxes). The picture without Alt stays as plates-off.bmp
# for tour_click_below_plate.
TOUR_PLATES=()
tour_find_plates()
{
    local plain=$TOUR_OUTPUT/plates-off.bmp on=$TOUR_OUTPUT/plates-on.bmp held=$TOUR_OUTPUT/plates-held.bmp
    local after=$TOUR_OUTPUT/plates-after.bmp previous
    # The item under the pointer has its plate shown anyway. The camera follows the hero a moment after he
    # stops, and every plate moves with it: the pictures are taken once two in a row differ in little more
    # than the creatures' own stirring (or after a few, the plates that moved being left out).
    tour_rest_pointer
    for _ in 1 2 3 4 5 6 7 8; do
        previous=$TOUR_SHOT
        tour_shot
        [ "$(e2e_pixels_differing "$previous" "$TOUR_SHOT")" -gt 4000 ] || break
    done
    cp "$TOUR_SHOT" "$plain"
    xdotool keydown --window "$E2E_WINDOW" Alt_L
    tour_shot
    cp "$TOUR_SHOT" "$on"
    tour_shot
    cp "$TOUR_SHOT" "$held"
    xdotool keyup --window "$E2E_WINDOW" Alt_L
    tour_shot
    cp "$TOUR_SHOT" "$after"
    # A plate is at least a short name wide. The plate of an item out of view stands at the window's edge,
    # nearest where it lies, and nothing below it answers the pointer. The hero stands in the middle of the
    # window.
    mapfile -t TOUR_PLATES < <(tour_plate_boxes "$plain" "$on" "$held" "$after" | while read -r x y w h; do
        [ "$w" -ge 30 ] && [ "$x" -gt 5 ] && [ "$y" -gt 3 ] && [ $((x + w)) -lt 635 ] || continue
        echo "$(((x + w / 2 - 320) ** 2 + (y + h / 2 - 240) ** 2)) $x $y $w $h"
    done | sort -n | cut -d' ' -f2-)
}

# Whether a picture shows the plate of the item under the pointer in a box of the window ("x y w h"): that
# one plate is drawn on a pale blue backdrop where Alt draws every plate on a dark one, so over any ground
# most of its box (not its letters, pale on both) is bluer than without Alt (plates-off.bmp) and lighter
# than with it (plates-on.bmp). The dark backdrop alone turns a warm floor greyer, which is bluer too, and
# whatever walks through the box meanwhile (the pet, a rat) is lighter than a dark plate but not bluer.
tour_shows_hovered_plate()
{
    local x y w h box
    read -r x y w h <<<"$2"
    box="${w}x${h}+${x}+${y}"
    convert "$1[$box]" "$TOUR_OUTPUT/plates-off.bmp[$box]" "$TOUR_OUTPUT/plates-on.bmp[$box]" +repage \
        -fx '(u.b - u.r) - (v.b - v.r) > 0.07 && u.intensity - u[2].intensity > 0.1' \
        -format '%[fx:mean > 0.35]' info: 2>/dev/null | grep -q 1
}

# Clicks the item under a plate that tour_find_plates found ("x y w h"): the item lies below the top of its
# plate, the further the taller it is (a flat one, gloves, under the plate's lower half), so the pointer
# goes down from the plate's middle until the game shows the plate as it does for the item under the
# pointer (tour_shows_hovered_plate), and a click there has the hero walk to the item and take it (or use
# it, a fixture). False when nothing below the plate answers the pointer.
tour_click_below_plate()
{
    local x y w h dy
    read -r x y w h <<<"$1"
    for dy in $(seq $((-h / 2)) 6 76); do
        # The heads-up bar along the bottom hides what lies below its upper edge.
        [ $((y + h + dy)) -lt 396 ] || break
        xdotool mousemove --window "$E2E_WINDOW" $((x + w / 2)) $((y + h + dy))
        tour_shot
        if tour_shows_hovered_plate "$TOUR_SHOT" "$1"; then
            xdotool mousedown 1
            tour_shot
            xdotool mouseup 1
            return 0
        fi
    done
    return 1
}

# Picks up the item lying nearest the hero, by a click under its plate; fails, naming what, when no plate
# shows or nothing under any answers the pointer. An item that lies behind the heads-up bar shows its plate
# above the bar's edge but nothing of itself to point at: when nothing answers, a click on the ground
# halfway to the nearest plate walks the hero towards it, the camera with him, and the plates are looked for
# again.
tour_pick_up()
{
    local plate x y w h
    for _ in 1 2 3; do
        tour_find_plates
        [ "${#TOUR_PLATES[@]}" -gt 0 ] || tour_fail "the whole window" "Alt shows no plate over $1"
        # Nearest first; a box that is no plate has nothing below it that answers, and the next one is tried.
        for plate in "${TOUR_PLATES[@]}"; do
            tour_click_below_plate "$plate" && return 0
        done
        read -r x y w h <<<"${TOUR_PLATES[0]}"
        tour_click_pixel $(((320 + x + w / 2) / 2)) $(((240 + y) / 2))
    done
    tour_fail "${TOUR_PLATES[0]} (window)" "nothing below the plates over $1 answers the pointer"
}
