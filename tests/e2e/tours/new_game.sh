#!/usr/bin/env bash
# A new game as a player makes one, by clicks and typing alone in a 1024 x 768 window: "New Game", the
# difficulty's Accept; on the hero's screen the hairstyle's arrows step the preview's short brown hair to
# the short blonde one six styles on and back, its head showing the blonde there and not before or after;
# the name "Tester" and Accept, the dog, the name "Rex" and Accept, then "Continue..." on both intro pages.
# The town is drawn, and the save its entry writes names the hero "Tester" of generation 0 at difficulty 1
# ("Adventurer") with a terrier named "Rex" as his first follower.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/common.bash"
source "$(dirname "${BASH_SOURCE[0]}")/../support/tour.bash"
tour_begin new_game "$1"
e2e_require_session
printf 'FULLSCREEN:0\nSCREENWIDTH:1024\nSCREENHEIGHT:768\nSHOWTIPS:0\nVERSION:%s\n' "$E2E_DATA_VERSION" >"$TOUR_FOLDER/config.dat"

# The town lies lit behind the interface: neither black nor an intro page.
shows_town()
{
    ! e2e_shows_story_page "$1" && e2e_region_colour "$1" 300 200 424 300 | awk '{ exit !($1 + $2 + $3 > 0.3) }'
}

# The box the preview's head stays in while the backdrop's camera drifts round its path, with room to
# spare: the drift moves the whole picture a few pixels a second, so no picture of the head is compared
# with another pixel by pixel; what counts is how much of the box shows the hair's colour.
readonly head_box="580 240 240 200"
# How many pixels of the head's box show the blonde of the hair: light, a yellow less blue than the skin
# below it and less orange than the belt and the torches' flames beside it.
blonde_pixels()
{
    convert "$1" -crop "$(e2e_virtual_box "$1" $head_box)" +repage \
        -fx 'r > 0.6 && g > 0.8 * r && g < 0.88 * r && b > 0.38 * r && b < 0.5 * r' \
        -format '%[fx:round(mean * w * h)]' info:
}
# Clicks an arrow of the hero's screen a number of times: the next hairstyle's right of the previous one's.
click_hair_arrow()
{
    local arrow=$1 times=$2
    for _ in $(seq 1 "$times"); do
        if [ "$arrow" = next ]; then tour_click 854 226; else tour_click 802 226; fi
    done
}
# On the hero's screen: the short brown hair he starts with shows no blonde; six styles on, the short
# blonde one shows it; six back, the brown again shows none.
step_the_hair()
{
    local brown blonde back
    tour_step "the hairstyle's arrows change the preview's hair"
    tour_shot
    brown=$(blonde_pixels "$TOUR_SHOT")
    click_hair_arrow next 6
    tour_shot
    blonde=$(blonde_pixels "$TOUR_SHOT")
    click_hair_arrow previous 6
    tour_shot
    back=$(blonde_pixels "$TOUR_SHOT")
    echo "blonde pixels of the head: $brown with the first hairstyle, $blonde with the seventh, $back back at the first"
    # Over the camera's whole round the blonde hair shows 270 to 490 such pixels and the brown none.
    [ "$blonde" -ge 100 ] && [ "$brown" -le 20 ] && [ "$back" -le 20 ] ||
        tour_fail "${head_box// /,}" "the head shows $brown, $blonde and $back blonde pixels stepping to the blonde hair and back"
    tour_step "the new game's road by clicks and typing"
}

tour_step "the new game's road by clicks and typing"
tour_start_game
e2e_enter_game "$E2E_PID" "$E2E_WINDOW" "$TOUR_FOLDER" new "$TOUR_FOLDER/SAVE/0.DSG" Tester Rex step_the_hair ||
    tour_fail "the whole window" "no game was entered (the step: $TOUR_STEP)"

tour_step "the town stands drawn behind the interface"
tour_wait_for 60 shows_town "300,200 424x300" "the town is not drawn"

tour_step "the entry's save names the hero, his difficulty and his dog"
description=$("$E2E_SESSION" --save "$TOUR_FOLDER/SAVE/0.DSG" --content "$TOUR_FOLDER") ||
    tour_fail "none" "the save cannot be described"
grep -q '^save hero "Tester" generation 0 difficulty 1$' <<<"$description" ||
    tour_fail "none" "the save holds another hero: $description"
grep -m 1 '^save follower ' <<<"$description" | grep -q '^save follower "TERRIER" "Rex"$' ||
    tour_fail "none" "the first follower is not the terrier Rex: $description"
e2e_expect_no_missing_files "$TOUR_FOLDER/game.log" || tour_fail "none" "files missing"
tour_close_game
echo "PASS: the road into the town by clicks and typing, the hair stepped on the preview and back, the save's hero and dog"
