#!/usr/bin/env bash
# Checks the walls between the layers by reading every #include line:
#  - only platform/ includes SDL, SDL_mixer, GL or FFmpeg headers, and only platform/gl/ includes GL;
#  - a layer never includes a header of a layer above it
#    (platform <- app <- engine <- data <- characters and world <- ui <- frontend <- game; app/widgets/
#    is app, and characters/ and world/ are one floor that sees all of itself);
#  - inside platform: core <- image <- device <- gl, and media sees core and image (video frames are pictures);
#  - inside the world's floor: a maze is a pure function of style, seed and depth, so world/maze/ includes
#    neither characters/, world/level/, world/client/, the device nor the resource cache, and world/maze/
#    and world/style/ include nothing of characters/, world/level/ or world/client/; the dungeon's mesh is
#    built from its own small input (maze, style, tile width, fog), so world/dungeon/ includes none of them
#    either;
#  - tools/ may use every library layer but never the game;
# and that no layer installs a factory for the whole process: factories are passed, or handed in the
# services bundle, so no test can forget to set one. Nor does a layer above platform/ set a process-wide
# service (a library, a source, a system): platform/ holds those and the seams its tests set them through.
# Usage: check_layers.sh [source root]; exits 1 and lists the offending lines when a wall is broken.
set -euo pipefail
root="${1:-$(dirname "${BASH_SOURCE[0]}")/..}"
cd "$root"

layers=(platform app engine data characters world ui frontend game)
platform_parts=(core image device gl media)

rank_of() { # the layer's place in the order, -1 when the name is no layer
    local i
    [[ "$1" == characters ]] && set -- world
    for i in "${!layers[@]}"; do
        [[ "${layers[$i]}" == "$1" ]] && { echo "$i"; return; }
    done
    echo -1
}

# Which platform parts a part may include.
part_allows() { # part included-part
    case "$1" in
    core) [[ "$2" == core ]] ;;
    image) [[ "$2" == core || "$2" == image ]] ;;
    device) [[ "$2" == core || "$2" == image || "$2" == device ]] ;;
    gl) [[ "$2" != media ]] ;;
    media) [[ "$2" == core || "$2" == image || "$2" == media ]] ;;
    *) return 1 ;;
    esac
}

# What a part of the world's floor may not include: prefixes of the included header's name.
floor_walls() { # file -> forbidden prefixes, one a line
    case "$1" in
    world/maze/*) printf '%s\n' characters/ world/level/ world/client/ platform/device/ app/RefManager.h \
        app/CacheList.h ;;
    world/style/* | world/dungeon/*) printf '%s\n' characters/ world/level/ world/client/ ;;
    esac
}

backend='^(SDL|SDL2/|GL/|GLES|EGL/|libav|libsw)'
installer='(^|[^[:alnum:]_])(Install[A-Z][[:alnum:]_]*|Set[[:alnum:]_]*Factory)[[:space:]]*\('
# A free function, not a member of an object in hand (device->SetStreamSource).
setter='(^|[^[:alnum:]_.>])Set[[:alnum:]_]*(Library|Source|System)[[:space:]]*\('
failures=0
fail() {
    echo "check_layers: $1" >&2
    failures=$((failures + 1))
}

while IFS= read -r -d '' file; do
    top="${file%%/*}"
    if [[ "$top" == tools ]]; then
        rank=-2
    else
        rank=$(rank_of "$top")
        [[ $rank -lt 0 ]] && continue
    fi
    part=""
    if [[ "$top" == platform ]]; then
        rest="${file#platform/}"
        part="${rest%%/*}"
    fi
    walls=()
    if [[ "$top" == world ]]; then
        floor_part="${file#world/}"
        floor_part="world/${floor_part%%/*}"
        mapfile -t walls < <(floor_walls "$file")
    fi
    lineno=0
    while IFS= read -r line; do
        lineno=$((lineno + 1))
        if [[ $rank -ge 0 && "$line" =~ $installer ]]; then
            fail "$file:$lineno: $line (no process-wide installer: pass the factory, or hand it in the services bundle)"
        fi
        if [[ $rank -ge 1 && "$line" =~ $setter ]]; then
            fail "$file:$lineno: $line (no process-wide setter above platform/: hand the service in the services bundle)"
        fi
        [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\<\"]([^\>\"]+)[\>\"] ]] || continue
        header="${BASH_REMATCH[1]}"
        where="$file:$lineno: $line"
        if [[ "$header" =~ $backend ]]; then
            if [[ "$top" != platform ]]; then
                fail "$where (SDL, GL and FFmpeg headers belong to platform/)"
            elif [[ "$header" =~ ^(GL/|GLES|EGL/) && "$part" != gl ]]; then
                fail "$where (GL headers belong to platform/gl/)"
            fi
            continue
        fi
        [[ "$header" == */* ]] || continue
        if [[ "$header" == ../* || "$header" == */../* ]]; then
            fail "$where (no includes through ..: name the header from the source root)"
            continue
        fi
        for wall in "${walls[@]}"; do
            [[ "$header" == "$wall"* ]] && fail "$where ($floor_part/ may not include $wall)"
        done
        target="${header%%/*}"
        if [[ "$top" == tools ]]; then
            [[ "$target" == game ]] && fail "$where (tools never use the game)"
            continue
        fi
        target_rank=$(rank_of "$target")
        [[ $target_rank -lt 0 ]] && continue
        if [[ $target_rank -gt $rank ]]; then
            fail "$where ($top/ sits below $target/)"
        elif [[ "$top" == platform && "$target" == platform ]]; then
            rest="${header#platform/}"
            target_part="${rest%%/*}"
            part_allows "$part" "$target_part" ||
                fail "$where (platform/$part/ may not include platform/$target_part/)"
        elif [[ "$top" != platform && "$header" == platform/gl/* && "$top" != game ]]; then
            fail "$where (only the game picks the GL backend)"
        fi
    done < "$file"
done < <(find "${layers[@]}" tools -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) -print0 2>/dev/null)

if [[ $failures -gt 0 ]]; then
    echo "check_layers: $failures line(s) break the layering" >&2
    exit 1
fi
echo "check_layers: every include respects the layering"
