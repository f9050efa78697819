# Shared steps of the end-to-end scripts: they start the real program under the
# test X server, find its window and close it the way a window manager would.

# The script's own arguments, for its run on a display of its own.
E2E_SCRIPT_ARGS=("$@")

e2e_require_display()
{
    if [ -z "${DISPLAY:-}" ]; then
        echo "FAIL: no X display; the end-to-end tests run under xvfb-run (scripts/test.sh)" >&2
        exit 1
    fi
    [ -n "${E2E_OWN_DISPLAY:-}" ] || e2e_run_on_own_display
    if [ -z "${E2E_CLOSE_WINDOW:-}" ] || [ ! -x "$E2E_CLOSE_WINDOW" ]; then
        echo "FAIL: E2E_CLOSE_WINDOW does not name the close helper" >&2
        exit 1
    fi
    if [ -z "${E2E_WINDOW_COLOUR:-}" ] || [ ! -x "$E2E_WINDOW_COLOUR" ]; then
        echo "FAIL: E2E_WINDOW_COLOUR does not name the screen reader" >&2
        exit 1
    fi
}

# Runs the script again on an X server of its own and ends with its exit code. The unit tests that run
# beside these scripts open windows on the display they share, in the middle of the screen where the game's
# window is, and the one opened last lies on top: the pictures, asked of the game's window itself, still
# showed the menu while the clicks landed on a test's window and the game never saw them.
e2e_run_on_own_display()
{
    local ready server status=0
    ready=$(mktemp "${TMPDIR:-/tmp}/dorn_e2e_display.XXXXXX")
    # The server picks a free display itself and writes its number once it takes connections.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$ready" 2>/dev/null &
    server=$!
    for _ in $(seq 1 300); do
        [ "$(wc -l <"$ready")" -ge 1 ] && break
        if ! kill -0 "$server" 2>/dev/null; then
            rm -f "$ready"
            echo "FAIL: the script's own X server did not start" >&2
            exit 1
        fi
        sleep 0.1
    done
    if [ "$(wc -l <"$ready")" -lt 1 ]; then
        kill "$server" 2>/dev/null || true
        rm -f "$ready"
        echo "FAIL: the script's own X server took no connections within 30 s" >&2
        exit 1
    fi
    DISPLAY=":$(head -n 1 "$ready")" E2E_OWN_DISPLAY=1 bash "$0" "${E2E_SCRIPT_ARGS[@]}" || status=$?
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -f "$ready"
    exit "$status"
}

# The scripts that read a save back need the headless session that describes it.
e2e_require_session()
{
    if [ -z "${E2E_SESSION:-}" ] || [ ! -x "$E2E_SESSION" ]; then
        echo "FAIL: E2E_SESSION does not name the headless session (tools/session)" >&2
        exit 1
    fi
}

# Paints the desktop magenta, a colour the game never clears to, so an empty
# game window (it has no background of its own) shows magenta until the game
# draws. The painter's process id is left in E2E_DESKTOP_PID; kill it at the end.
e2e_paint_desktop()
{
    local ready
    ready=$(mktemp "${TMPDIR:-/tmp}/dorn_e2e_desktop.XXXXXX")
    "$E2E_WINDOW_COLOUR" desktop FF00FF >"$ready" &
    E2E_DESKTOP_PID=$!
    for _ in $(seq 1 100); do
        if grep -q ready "$ready"; then
            rm -f "$ready"
            return 0
        fi
        sleep 0.1
    done
    rm -f "$ready"
    echo "FAIL: the desktop could not be painted" >&2
    return 1
}

# Whether every colour of a list printed by the screen reader is dark: each
# channel below a quarter. The logo the game starts with fades in from black, so
# its first frames are the cleared black with, at most, the logo's first glimmer.
e2e_all_dark()
{
    local colour
    [ -n "$1" ] || return 1
    for colour in $1; do
        [ $((16#${colour:0:2})) -lt 64 ] && [ $((16#${colour:2:2})) -lt 64 ] && [ $((16#${colour:4:2})) -lt 64 ] ||
            return 1
    done
}

# Waits up to 60 s for the window's first drawn frame: no point of the grid shows
# the desktop any more. Prints the colours it found; fails when the game ends
# first or the frame never comes. A loaded machine may take seconds over the first
# frame of a sanitizer build, so the frame is waited for, never expected after a
# fixed time.
e2e_wait_for_drawn()
{
    local pid=$1 window=$2 colours=""
    for _ in $(seq 1 1200); do
        colours=$("$E2E_WINDOW_COLOUR" "$window" 2>/dev/null || true)
        if [ -n "$colours" ] && ! grep -qi 'FF00FF' <<<"$colours"; then
            echo "$colours"
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "FAIL: the game stopped on its own" >&2
            return 1
        fi
        sleep 0.05
    done
    echo "FAIL: the window shows colours '$colours', the desktop among them" >&2
    return 1
}

# Fails when any point of a grid over the window still shows the desktop behind
# it: the game draws its whole window every frame (the cleared frame, the logo, the
# loading screen, the menus, then the town).
e2e_expect_drawn()
{
    local window=$1 colours
    colours=$("$E2E_WINDOW_COLOUR" "$window")
    if [ -z "$colours" ] || grep -qi 'FF00FF' <<<"$colours"; then
        echo "FAIL: the window shows colours '$colours', the desktop among them" >&2
        return 1
    fi
}

# Waits for the first drawn frame, then closes the game as e2e_close_running does. The optional third
# argument names the window in the failure message.
e2e_run_then_close()
{
    local pid=$1 window=$2 what=${3:-the window}
    e2e_wait_for_drawn "$pid" "$window" >/dev/null || return 1
    e2e_close_running "$pid" "$window" "$what"
}

# Lets the game run on for a moment (a game just started shows its logo and loads meanwhile), then fails
# unless it is still running and still draws its whole window; closes its window the way a window manager
# would and fails unless it ends with exit code 0.
e2e_close_running()
{
    local pid=$1 window=$2 what=${3:-the window}
    sleep 1
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: the game stopped on its own" >&2
        return 1
    fi
    e2e_expect_drawn "$window" || return 1
    "$E2E_CLOSE_WINDOW" "$window"
    e2e_wait_exit "$pid" || return 1
    if [ "$E2E_RC" != "0" ]; then
        echo "FAIL: exit code $E2E_RC after closing $what" >&2
        return 1
    fi
}

# A private program folder for one test: a copy of the executable (the game
# takes its folder from where it runs) and of the content beside it, so the
# settings it writes, its lock and the texture caches its first start writes
# beside the pictures stay out of the build's own folder. Prints the path of
# the copied executable; the folder goes when the script ends.
E2E_FOLDERS=()
e2e_program_folder()
{
    local game=$1 folder entry
    folder=$(mktemp -d "${TMPDIR:-/tmp}/dorn_e2e.XXXXXX")
    cp "$game" "$folder/"
    for entry in "$(dirname "$game")"/*; do
        case "$(basename "$entry")" in
        "$(basename "$game")" | config.dat | *.lock) ;;
        *) cp -R "$entry" "$folder/" ;;
        esac
    done
    echo "$folder/$(basename "$game")"
}

# Every file of a program folder but the settings, the lock, the saved games
# (every level entry writes one), the game's log and the screenshots the scripts
# watch the screen with, with its size and time of last change, one a line in
# name order.
e2e_folder_listing()
{
    (cd "$1" && find . -type f ! -name config.dat ! -name '*.lock' ! -name '*.tmp' ! -name game.log \
        ! -path './SAVE/*' ! -path './SCREENSHOTS/*' -printf '%P %s %T@\n' | sort)
}

# Prints the end of each game log given that exists, for a failure's message: what the game said before
# it stopped is the first thing to read.
e2e_show_logs()
{
    local log
    for log in "$@"; do
        if [ -s "$log" ]; then
            echo "--- the last lines of $log:" >&2
            tail -n 40 "$log" >&2
        elif [ -e "$log" ]; then
            echo "--- $log is empty: the game said nothing" >&2
        fi
    done
}

e2e_remove_folder()
{
    rm -rf "$(dirname "$1")"
}

# How many times longer than the program itself a build of it takes: a sanitizer
# build checks every access and runs some three times slower, so a time the
# program keeps is waited for three times as long there.
e2e_slowness()
{
    if ldd "$1" 2>/dev/null | grep -q libasan; then
        echo 3
    else
        echo 1
    fi
}

# The software GL driver is loaded and unloaded behind the game's back; a
# sanitizer build then reports the driver's own leftovers as leaks from an
# unknown module, past every suppression. Keeping the driver loaded lets the
# leak check name it (and the suppressions skip it) while still checking ours.
e2e_preload_for()
{
    local game=$1 asan driver
    asan=$(ldd "$game" 2>/dev/null | awk '/libasan/ {print $3; exit}')
    driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
    if [ -n "$asan" ] && [ -n "$driver" ]; then
        echo "$asan:$driver"
    fi
}

# Starts the game in the background; its process id is left in E2E_PID and its
# folder in E2E_FOLDER (the clicks below watch its pictures). With a second
# argument the game's error stream (its log) goes to that file.
e2e_start_game()
{
    local game=$1 log=${2:-/dev/stderr} preload
    preload=$(e2e_preload_for "$game")
    if [ -n "$preload" ]; then
        LD_PRELOAD="$preload" "$game" 2>>"$log" &
    else
        "$game" 2>>"$log" &
    fi
    E2E_PID=$!
    E2E_FOLDER=$(dirname "$game")
}

# Waits up to 120 s for a file to appear while the game runs. With a third
# argument, an inode, the file must be another one than that: a file renamed into
# place over it.
e2e_wait_for_file()
{
    local pid=$1 file=$2 old=${3:-}
    for _ in $(seq 1 1200); do
        [ -e "$file" ] && { [ -z "$old" ] || [ "$(stat -c %i "$file")" != "$old" ]; } && return 0
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "FAIL: the game stopped before $file appeared" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "FAIL: $file did not appear within 120 s" >&2
    return 1
}

# Presses Print Screen in the game's window and waits for a picture the game saves after the press; prints
# the newest one's path. With a fourth argument, a file, the picture must be newer than that file instead.
# A busy game takes its pictures late, so one asked for earlier (or by the press again after two seconds
# without a picture, for a press that came while the game was setting up) may still arrive: its number says
# nothing about when it was drawn, the time it was saved does.
e2e_screenshot()
{
    local pid=$1 window=$2 folder=$3 since=${4:-} marker="" shot="" status=1
    if [ -z "$since" ]; then
        marker=$(mktemp "${TMPDIR:-/tmp}/dorn_e2e_since.XXXXXX")
        since=$marker
    fi
    for _ in $(seq 1 60); do
        xdotool key --window "$window" Print
        for _ in $(seq 1 20); do
            shot=$(find "$folder/SCREENSHOTS" -name '*.bmp' -newer "$since" 2>/dev/null | sort -V | tail -n 1)
            [ -n "$shot" ] && status=0 && break 2
            kill -0 "$pid" 2>/dev/null || break 2
            sleep 0.1
        done
    done
    [ -z "$marker" ] || rm -f "$marker"
    if [ "$status" != 0 ]; then
        if kill -0 "$pid" 2>/dev/null; then
            echo "FAIL: the game saved no picture within 120 s of asking" >&2
        else
            echo "FAIL: the game stopped before it saved a picture" >&2
        fi
        return 1
    fi
    # The picture is renamed into place once whole.
    echo "$shot"
}

# How many pixels of two pictures differ by more than a share of the colour range:
# the third argument in per cent, a tenth unless given. The town's grass is
# speckled in fine steps, so a picture that moved over it shows only at a few
# per cent.
e2e_pixels_differing()
{
    { compare -metric AE -fuzz "${3:-10}%" "$1" "$2" null: 2>&1 || true; } | awk '{printf "%d\n", $1}'
}

# Prints the id of the game's visible window once it is mapped, or fails. The search
# asks for --all of its conditions: on its own xdotool takes a window that meets any
# one of them, which would count every window of the game's name as this process's.
e2e_wait_for_window()
{
    local pid=$1 id=""
    for _ in $(seq 1 300); do
        id=$(xdotool search --all --onlyvisible --pid "$pid" --name '^DORN$' 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "FAIL: the game exited before its window appeared" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "FAIL: no game window within 30 s" >&2
    return 1
}

# Closes the game's window the way a window manager would and fails unless the
# game ends with exit code 0.
e2e_close_game()
{
    local pid=$1 window=$2
    "$E2E_CLOSE_WINDOW" "$window"
    e2e_wait_exit "$pid" || return 1
    if [ "$E2E_RC" != "0" ]; then
        echo "FAIL: exit code $E2E_RC after closing the game" >&2
        return 1
    fi
}

# The processor time a process has had so far, user and system, in seconds. On a machine shared with
# other work the wall clock also counts the time the program waits for its turn; this counts only what it
# did itself, which is what a player's own machine shows.
e2e_cpu_seconds()
{
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    # The program's name in parentheses may hold spaces: the fields are counted from its closing one.
    awk -v ticks="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.2f\n", ($12 + $13) / ticks }' <<<"$stat"
}

# Waits up to 30 s for a child process to end and leaves its exit code in
# E2E_RC (a subshell could not wait for the script's own child) and the last
# processor time it was seen with in E2E_CPU.
e2e_wait_exit()
{
    local pid=$1 seen
    E2E_RC=""
    E2E_CPU=""
    for _ in $(seq 1 300); do
        seen=$(e2e_cpu_seconds "$pid") && E2E_CPU=$seen
        if ! kill -0 "$pid" 2>/dev/null; then
            E2E_RC=0
            wait "$pid" || E2E_RC=$?
            return 0
        fi
        sleep 0.1
    done
    echo "FAIL: process $pid still running after 30 s" >&2
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 1
}

# Counts the visible game windows of the given processes. Only theirs: the unit tests that share
# the display open windows of the same name while these scripts run. Without --all, xdotool takes a
# window that meets any one condition (here: every window of the name).
e2e_count_windows()
{
    local pid
    for pid in "$@"; do
        xdotool search --all --onlyvisible --pid "$pid" --name '^DORN$' 2>/dev/null || true
    done | wc -l
}

# The window pixel where the camera over a hero standing at ground (x, z) shows
# the point (px, py, pz): the camera the game puts over the hero (60 units away
# along (0.35, 0.86, -0.35)) and its 45 degree projection, for a window of the
# given width and height (640 x 480 unless given). Prints "x y", either may lie
# outside the window.
e2e_window_point()
{
    awk -v hx="$1" -v hz="$2" -v px="$3" -v py="$4" -v pz="$5" -v w="${6:-640}" -v h="${7:-480}" 'BEGIN {
        n = sqrt(0.35 * 0.35 + 0.86 * 0.86 + 0.35 * 0.35)
        ox = 0.35 / n * 60; oy = 0.86 / n * 60; oz = -0.35 / n * 60
        # Looking from the hero plus the offset at the hero: forward, right, up.
        fx = -ox / 60; fy = -oy / 60; fz = -oz / 60
        rx = fz; rz = -fx; l = sqrt(rx * rx + rz * rz); rx /= l; rz /= l
        ux = fy * rz; uy = fz * rx - fx * rz; uz = -fy * rx
        dx = px - (hx + ox); dy = py - oy; dz = pz - (hz + oz)
        cx = dx * rx + dz * rz; cy = dx * ux + dy * uy + dz * uz; cz = dx * fx + dy * fy + dz * fz
        ys = cos(3.14159265 / 8) / sin(3.14159265 / 8); xs = ys * h / w
        printf "%d %d\n", (xs * cx / cz + 1) / 2 * w, (1 - ys * cy / cz) / 2 * h
    }'
}

# Waits up to three minutes until two of the game's pictures in a row (taken into the
# folder) differ in fewer pixels than the limit: a walking hero moves the whole
# town under the camera (a hundred thousand pixels a picture), one standing still
# only the idle creatures. On a busy machine the game's frames come slowly and,
# each frame's step being capped, so does his walk: a walk up the square took over a
# minute at the start of a full run, so the wait goes by the clock, and long.
# Prints the last picture; says what never stood still.
e2e_wait_until_still()
{
    local pid=$1 window=$2 folder=$3 limit=$4 what=$5 previous shot moved until=$((SECONDS + 180))
    previous=$(e2e_screenshot "$pid" "$window" "$folder") || return 1
    while [ "$SECONDS" -lt "$until" ]; do
        sleep 0.2
        shot=$(e2e_screenshot "$pid" "$window" "$folder") || return 1
        moved=$(e2e_pixels_differing "$previous" "$shot" 3)
        if [ "$moved" -le "$limit" ]; then
            echo "$shot"
            return 0
        fi
        previous=$shot
    done
    echo "FAIL: $what: the picture never stood still (the last two differed in ${moved:-no} pixels, $limit allowed)" >&2
    return 1
}

# A key held in the window of the game started last until it has drawn a frame that saw it held
# (e2e_press_seen): a fixed hold can end before a busy game's next frame begins.
e2e_press()
{
    e2e_press_seen "$E2E_PID" "$1" "$E2E_FOLDER" "$2" >/dev/null
}

# The mean colour of a box of a screenshot of the 640 x 480 window, as "R G B" of
# 0-255; the box is given in the 1024 x 768 virtual screen.
e2e_mean_colour()
{
    local shot=$1 x=$(($2 * 640 / 1024)) y=$(($3 * 480 / 768)) w=$(($4 * 640 / 1024)) h=$(($5 * 480 / 768))
    convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage \
        -format '%[fx:int(mean.r*255)] %[fx:int(mean.g*255)] %[fx:int(mean.b*255)]' info:
}

# Reading the screen and clicking on it by the 1024 x 768 virtual screen the menus are laid out on.

# The window's size, as "WIDTHxHEIGHT".
e2e_window_size()
{
    xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}'
}

# A click at a point of the virtual screen, scaled to the window, of the game started last.
e2e_click_virtual()
{
    e2e_point_virtual "$@" || return 1
    e2e_press_held "$1"
}

# The same at a pixel of the window itself.
e2e_click()
{
    e2e_point_window "$@" || return 1
    e2e_press_held "$1"
}

# Presses the left button and lets it go once the game has begun a frame after the press. The game reads
# the buttons once a frame, and a press let go before its frame began is never seen; on a loaded machine a
# frame can outlast any fixed time a hand would hold. A picture saved after the press may come from the
# frame that was under way then; one saved after that picture comes from a later frame, whose input was
# read after the press.
e2e_press_held()
{
    local first
    xdotool mousedown 1
    first=$(e2e_screenshot "$E2E_PID" "$1" "$E2E_FOLDER") &&
        e2e_screenshot "$E2E_PID" "$1" "$E2E_FOLDER" "$first" >/dev/null || true
    xdotool mouseup 1
}

# Moves the pointer onto a point of the virtual screen without pressing.
e2e_point_virtual()
{
    local window=$1 size wx wy
    size=$(e2e_window_size "$window")
    read -r wx wy < <(awk -v x="$2" -v y="$3" -v size="$size" \
        'BEGIN { split(size, s, "x"); printf "%d %d\n", x * s[1] / 1024, y * s[2] / 768 }')
    e2e_point_window "$window" "$wx" "$wy"
}

# Moves the pointer onto a pixel of the window and waits until the X server has it there. Every xdotool
# call is a connection of its own, and a busy server may serve a later one (the press, the key asking for a
# picture) before this move: the game would see the press where the pointer was.
e2e_point_window()
{
    local window=$1 x=$2 y=$3 left top X Y under
    read -r left top < <(xdotool getwindowgeometry "$window" | awk '/Position/ { split($2, p, ","); print p[1], p[2] }')
    xdotool mousemove --window "$window" "$x" "$y"
    for _ in $(seq 1 200); do
        read -r X Y < <(xdotool getmouselocation | sed 's/^x:\([0-9-]*\) y:\([0-9-]*\).*/\1 \2/')
        if [ "$X" = $((left + x)) ] && [ "$Y" = $((top + y)) ]; then
            # A press goes to the window on top under the pointer, whichever it is.
            under=$(xdotool getmouselocation | sed -n 's/.*window:\([0-9]*\).*/\1/p')
            [ "$under" = "$window" ] && return 0
            echo "FAIL: at ($x, $y) of the game's window the pointer is over window $under, not the game's" >&2
            return 1
        fi
        sleep 0.05
    done
    echo "FAIL: the pointer did not reach ($x, $y) of the window" >&2
    return 1
}

# The mean red, green and blue (0 to 1) of a rectangle given on the virtual screen (x, y, width, height) in
# a picture of the game's window of any size.
e2e_region_colour()
{
    convert "$1" -crop "$(e2e_virtual_box "$@")" +repage -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]\n' info:
}

# The crop geometry ("WxH+X+Y") in a picture of the game's window of any size of a rectangle given on the
# virtual screen (x, y, width, height), at least a pixel each way.
e2e_virtual_box()
{
    local size
    size=$(identify -format '%wx%h' "$1")
    awk -v x="$2" -v y="$3" -v w="$4" -v h="$5" -v size="$size" 'BEGIN {
        split(size, s, "x"); sx = s[1] / 1024; sy = s[2] / 768
        printf "%dx%d+%d+%d\n", (w * sx < 1 ? 1 : w * sx), (h * sy < 1 ? 1 : h * sy), x * sx, y * sy }'
}

# How many pixels of a rectangle of the virtual screen differ between two pictures of the same window by
# more than a tenth of the colour range.
e2e_region_differing()
{
    local box
    box=$(e2e_virtual_box "$1" "${@:3}")
    { compare -metric AE -fuzz 10% "$1[$box]" "$2[$box]" null: 2>&1 || true; } | awk '{printf "%d\n", $1}'
}

# Where the yellow ring at the feet of a neutral character stands in a box of the window (centre x, centre
# y, half width, half height, in pixels) of the first picture: the centre of the pixels that are ring yellow
# there and not in the second picture, a town whose folk stand elsewhere (so a lamp's yellow head in both
# does not count). Prints "x y", or nothing when fewer than 40 such pixels show. The town stands its folk
# anywhere within a few units of their markers, so a script finds them by their rings, not by the markers
# alone.
e2e_ring_centre()
{
    local a=$1 b=$2 x=$3 y=$4 hw=$5 hh=$6 geometry crops count centre
    geometry="$((2 * hw))x$((2 * hh))+$((x - hw))+$((y - hh))"
    crops=$(mktemp -d "${TMPDIR:-/tmp}/dorn_e2e_ring.XXXXXX")
    convert "$a" -crop "$geometry" +repage "$crops/a.png"
    convert "$b" -crop "$geometry" +repage "$crops/b.png"
    convert "$crops/a.png" "$crops/b.png" \
        -fx '(u.r > 0.8 && u.g > 0.8 && u.b < 0.7) && !(v.r > 0.8 && v.g > 0.8 && v.b < 0.7)' \
        -colorspace gray "$crops/ring.png"
    count=$(convert "$crops/ring.png" -format '%[fx:round(mean * w * h)]' info:)
    centre=$(identify -verbose -moments "$crops/ring.png" | awk -F'[:,]' '/Centroid/ {print $2 + 0, $3 + 0; exit}')
    rm -rf "$crops"
    if [ "$count" -ge 40 ] && [ -n "$centre" ]; then
        awk -v cx="${centre% *}" -v cy="${centre#* }" -v x="$x" -v y="$y" -v hw="$hw" -v hh="$hh" \
            'BEGIN { printf "%d %d\n", x - hw + cx, y - hh + cy }'
    fi
}

# The middle of the yellow ring nearest the window point (x, y) within 120 pixels of it in one picture, as
# "x y"; empty when there is none. A town folk stands in such a ring (see e2e_ring_centre for two pictures).
e2e_ring_near()
{
    local shot=$1 x=$2 y=$3 left top
    left=$((x - 120 < 0 ? 0 : x - 120))
    top=$((y - 120 < 0 ? 0 : y - 120))
    convert "$shot" -crop "240x240+${left}+${top}" +repage txt:- |
        awk -F'[:,() ]+' -v left="$left" -v top="$top" -v x="$x" -v y="$y" '
            NR > 1 && $3 > 200 && $4 > 200 && $5 < 130 { px[++n] = $1 + left; py[n] = $2 + top }
            END {
                if (n == 0) exit
                # The yellow pixel nearest the point picks the ring; the ring is the yellow within 30 pixels.
                best = 1e9
                for (i = 1; i <= n; ++i) {
                    d = (px[i] - x) ^ 2 + (py[i] - y) ^ 2
                    if (d < best) { best = d; bx = px[i]; by = py[i] }
                }
                for (i = 1; i <= n; ++i)
                    if ((px[i] - bx) ^ 2 + (py[i] - by) ^ 2 < 900) { sx += px[i]; sy += py[i]; ++m }
                printf "%d %d\n", sx / m, sy / m
            }'
}

# Whether a rectangle of the virtual screen shows the bronze of a menu button (red well above blue).
e2e_is_bronze()
{
    e2e_region_colour "$@" | awk '{ exit !($1 > 0.12 && $1 > 2 * $3) }'
}

# The main menu's buttons, left of their captions: "Continue Game" and "New Game".
e2e_shows_continue() { e2e_is_bronze "$1" 52 372 40 12; }
e2e_shows_new_game() { e2e_is_bronze "$1" 52 432 40 12; }
# The load screen's "Continue Playing", left of its caption (the options' "Done" stands in its place).
e2e_shows_continue_playing() { e2e_is_bronze "$1" 712 652 40 12; }
# The pause menu's pop-up above its buttons, in the window frames' stone: dark, and bluer than it is green.
e2e_shows_pause_menu()
{
    e2e_region_colour "$1" 300 270 424 60 | awk '{ exit !($1 < 0.31 && $2 < 0.31 && $3 < 0.39 && $3 > $2 + 0.015) }'
}
# The pop-up over the world that tells of something with one button under it (the death notice's "OK"),
# or the question with two (its "Yes"), in a picture of the 640 x 480 window: the frame's stone left of the
# pointer's line and the bronze of the button left of the middle, beside its caption. The stone alone is
# not enough: the unlit dark round a dungeon's torchlight is as dark and as blue.
e2e_shows_popup()
{
    e2e_is_stone "$(e2e_mean_colour "$1" 290 335 190 60)" && e2e_is_bronze "$1" 452 448 30 16
}
# Dorn's revival: the world gives way to black, here left of Dorn below the heading where the dialog draws
# nothing, and the first offer's "Choose" shows its bronze beside its caption. The offers' lines reach well
# into the right half, each as long as its prices make it.
e2e_shows_revival()
{
    local r g b
    read -r r g b <<<"$(e2e_mean_colour "$1" 16 140 180 300)"
    [ "$r" -lt 12 ] && [ "$g" -lt 12 ] && [ "$b" -lt 12 ] && e2e_is_bronze "$1" 72 500 30 16
}
# The credits' "Done" button, centred at the bottom, with no menu button beside it.
e2e_shows_credits() { e2e_is_bronze "$1" 392 718 30 12 && ! e2e_shows_new_game "$1"; }
# The first screen's title in the middle of the screen.
e2e_shows_logo()
{
    e2e_region_colour "$1" 300 300 424 160 | awk '{ exit !($1 + $2 + $3 > 0.06) }'
}

# Takes the game's screenshots until one passes the test (a function of the picture) or the seconds run
# out; prints the last picture's path and fails when none passed.
e2e_wait_for_picture()
{
    local pid=$1 window=$2 folder=$3 seconds=$4 test=$5 shot="" deadline
    deadline=$(($(date +%s%N) + seconds * 1000000000))
    while [ "$(date +%s%N)" -le "$deadline" ]; do
        shot=$(e2e_screenshot "$pid" "$window" "$folder") || {
            echo "FAIL: the game stopped or took no picture while its screen was watched" >&2
            return 1
        }
        if "$test" "$shot"; then
            echo "$shot"
            return 0
        fi
        sleep 0.2
    done
    echo "$shot"
    return 1
}

# Whether a picture shows the first screen's title or the main menu.
e2e_shows_logo_or_menu() { e2e_shows_logo "$1" || e2e_shows_new_game "$1"; }

# From the start of the program to its main menu, as a player goes: the logo is clicked away.
e2e_to_main_menu()
{
    local pid=$1 window=$2 folder=$3 shot
    shot=$(e2e_wait_for_picture "$pid" "$window" "$folder" 120 e2e_shows_logo_or_menu) || {
        echo "FAIL: neither the logo nor the main menu came" >&2
        return 1
    }
    # Nothing of the main menu lies in the middle of the screen, so this click is only ever the logo's.
    e2e_shows_new_game "$shot" || e2e_click_virtual "$window" 512 384
    e2e_wait_for_picture "$pid" "$window" "$folder" 120 e2e_shows_new_game >/dev/null || {
        echo "FAIL: the main menu never came" >&2
        return 1
    }
}

# From the start of the program to its running game by the menus: the main menu's button is clicked ("new"
# for New Game, "continue" for Continue Game, then the load screen's "Continue Playing" for the hero it
# selects first); waits until the level entry writes the save given, or writes it anew. A new game takes
# the hero's and the pet's names and the road's function on the hero's screen as optional arguments.
e2e_enter_game()
{
    local pid=$1 window=$2 folder=$3 button=$4 save=$5 before=""
    [ -e "$save" ] && before=$(stat -c %i "$save")
    e2e_to_main_menu "$pid" "$window" "$folder" || return 1
    if [ "$button" = continue ]; then
        e2e_click_virtual "$window" 173 384
        e2e_wait_for_picture "$pid" "$window" "$folder" 30 e2e_shows_continue_playing >/dev/null || {
            echo "FAIL: the load screen offered no \"Continue Playing\"" >&2
            return 1
        }
        e2e_click_virtual "$window" 828 664
    else
        e2e_click_virtual "$window" 173 444
        e2e_new_game_road "$pid" "$window" "$folder" "${6:-Tester}" "${7:-Rex}" "${8:-}" || return 1
    fi
    e2e_wait_for_file "$pid" "$save" "$before"
}

# The screens of the new game's road, by the plain bronze beside their buttons' captions over the backdrop's
# dark ground (the difficulty's "Page", the creation screens' "Random Name", the intro pages' "Continue..."),
# and the hero's screen apart from the pet's by a spot of the left icon: the bronze plate inside the male
# sign's ring on the hero's, the dog's head in gold on the pet's.
e2e_left_icon_gold() { e2e_region_colour "$1" 469 545 4 4 | awk '{ exit !($2 > 0.6) }'; }
e2e_shows_difficulty() { e2e_is_bronze "$1" 392 345 30 12 && ! e2e_is_bronze "$1" 392 715 30 12; }
e2e_shows_hero_creation() { e2e_is_bronze "$1" 392 715 30 12 && e2e_is_bronze "$1" 469 545 4 4; }
e2e_shows_pet_selection() { e2e_is_bronze "$1" 392 715 30 12 && e2e_left_icon_gold "$1"; }
e2e_shows_story_page() { e2e_is_bronze "$1" 731 712 30 12 && ! e2e_is_bronze "$1" 392 715 30 12; }

# A name typed into the game's window key by key, a capital with Shift held, each key held a moment.
e2e_type_name()
{
    local window=$1 name=$2 i c
    for ((i = 0; i < ${#name}; i++)); do
        c=${name:i:1}
        if [[ $c =~ [A-Z] ]]; then
            xdotool keydown --window "$window" Shift_L
            sleep 0.1
        fi
        xdotool keydown --window "$window" "${c,,}"
        sleep 0.15
        xdotool keyup --window "$window" "${c,,}"
        if [[ $c =~ [A-Z] ]]; then
            xdotool keyup --window "$window" Shift_L
        fi
        sleep 0.1
    done
}

# After "New Game", the road a player takes into the game by clicks and typing: Accept on the difficulty,
# the hero's name and Accept, the dog and its name and Accept, and "Continue..." on both intro pages once
# each shows it. An optional sixth argument names a function run on the hero's screen before the name is
# typed, for a script that looks at the hero there.
e2e_new_game_road()
{
    local pid=$1 window=$2 folder=$3 hero=$4 pet=$5 at_hero=${6:-} step taken
    for step in difficulty hero_creation pet_selection story_page story_page; do
        e2e_wait_for_picture "$pid" "$window" "$folder" 120 "e2e_shows_$step" >/dev/null || {
            echo "FAIL: the new game's road did not come to its ${step//_/ } screen" >&2
            return 1
        }
        case $step in
        difficulty) e2e_click_virtual "$window" 828 604 ;;
        hero_creation)
            [ -z "$at_hero" ] || "$at_hero" || return 1
            e2e_type_name "$window" "$hero"
            e2e_click_virtual "$window" 828 604
            ;;
        pet_selection)
            e2e_click_virtual "$window" 472 540
            e2e_type_name "$window" "$pet"
            e2e_click_virtual "$window" 828 604
            ;;
        story_page)
            e2e_click_virtual "$window" 852 724
            # The page fades out before the next comes; its button goes the moment the click is taken, so
            # it shows only on a picture a slow game was already asked for before.
            taken=""
            for _ in 1 2 3 4 5; do
                e2e_shows_story_page "$(e2e_screenshot "$pid" "$window" "$folder")" || {
                    taken=1
                    break
                }
            done
            [ -n "$taken" ] || {
                echo "FAIL: the intro page did not take the click on \"Continue...\"" >&2
                return 1
            }
            ;;
        esac
    done
}

# Starts the game of a program folder and goes by the main menu into its game: "Continue Game" when the
# folder holds the default hero's save, else "New Game"; waits for the level entry's save. The process id is
# left in E2E_PID, the window's in E2E_WINDOW; the game's error stream goes to game.log beside it.
e2e_start_by_menus()
{
    local game=$1 folder save button=new
    folder=$(dirname "$game")
    save="$folder/SAVE/0.DSG"
    [ -e "$save" ] && button=continue
    e2e_start_game "$game" "$folder/game.log"
    E2E_WINDOW=$(e2e_wait_for_window "$E2E_PID") || return 1
    e2e_enter_game "$E2E_PID" "$E2E_WINDOW" "$folder" "$button" "$save"
}

# The data version a start after the first finds in its settings. A script that does not look at the first
# start writes it beforehand: the one-time compression of every picture (initial_load.sh) then does not
# hold up each of its starts by seconds.
E2E_DATA_VERSION=1.21

# The same in a 640 x 480 window with the dungeon seed 4321 and without tips (so no window covers the town
# at the first entry), as a start after the first, letting the camera settle on the hero over the first
# frames.
e2e_start_in_town()
{
    local game=$1
    printf 'FULLSCREEN:0\nSCREENWIDTH:640\nSCREENHEIGHT:480\nDUNGEONSEED:4321\nSHOWTIPS:0\nVERSION:%s\n' \
        "$E2E_DATA_VERSION" >"$(dirname "$game")/config.dat"
    e2e_start_by_menus "$game" || return 1
    sleep 2
}

# Whether a mean colour is the stone of the window frames and pop-ups: dark, and bluer than it is green.
e2e_is_stone()
{
    local r g b
    read -r r g b <<<"$1"
    [ "$r" -lt 80 ] && [ "$g" -lt 80 ] && [ "$b" -lt 100 ] && [ "$b" -gt $((g + 4)) ]
}

# The value of a key of a settings file, whose lines the program ends with a carriage return and a line
# feed; nothing when the key is not there.
e2e_setting()
{
    tr -d '\r' <"$1" | sed -n "s/^$2://p"
}

# Fails unless the game's log names no file the content lacks.
e2e_expect_no_missing_files()
{
    if grep -q '^Missing file' "$1"; then
        echo "FAIL: the game asked for files the content lacks:" >&2
        grep '^Missing file' "$1" >&2
        return 1
    fi
}

# A key held until the game has drawn a frame that saw it held, then let go; prints that frame's picture. A
# fixed hold can fall between two frames of a game a busy machine slows down, and a key let go within one
# frame is never seen. The key is held until a picture saved after one saved after the press, as a click
# is: the first may come from the frame under way at the press, answering a picture asked for earlier (a
# busy game answers the second ask of e2e_screenshot late), and that frame may not have read the key.
e2e_press_seen()
{
    local pid=$1 window=$2 folder=$3 key=$4 first shot status=0
    xdotool keydown --window "$window" "$key"
    first=$(e2e_screenshot "$pid" "$window" "$folder") &&
        shot=$(e2e_screenshot "$pid" "$window" "$folder" "$first") || status=1
    xdotool keyup --window "$window" "$key"
    [ "$status" -eq 0 ] && echo "$shot"
}

# A line typed into the debug console (Ctrl+Shift+` opens it) and run with Enter, which closes it.
e2e_console()
{
    local pid=$1 window=$2 folder=$3 line=$4
    e2e_press_seen "$pid" "$window" "$folder" ctrl+shift+grave >/dev/null || return 1
    xdotool type --window "$window" --delay 60 "$line"
    e2e_press_seen "$pid" "$window" "$folder" Return >/dev/null
}
