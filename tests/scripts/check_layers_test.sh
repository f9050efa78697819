#!/usr/bin/env bash
# The layer check passes on the source tree and on a small clean tree, and fails on that
# tree once any one forbidden include (or a process-wide installer or setter) is added to it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
check="$here/../../scripts/check_layers.sh"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

bash "$check" "$here/../.." >/dev/null || { echo "FAIL: the source tree breaks the layering"; exit 1; }

put() { # file line
    mkdir -p "$tree/$(dirname "$1")"
    printf '%s\n' "$2" >> "$tree/$1"
}
put platform/core/Math.h '#pragma once'
put platform/core/Window.cpp '#include <SDL.h>'
put platform/device/GraphicsDevice.h '#include "platform/core/Math.h"'
put platform/gl/GlDevice.cpp '#include <GL/gl.h>'
put platform/gl/GlDevice.cpp '#include "platform/device/GraphicsDevice.h"'
put platform/media/VideoFile.cpp '#include <libavcodec/avcodec.h>'
put app/Texture.h '#include "platform/device/GraphicsDevice.h"'
put engine/mesh/Mesh.cpp '#include "app/Texture.h"'
put engine/mesh/Mesh.cpp '#include "engine/mesh/Mesh.h"'
put game/main.cpp '#include "platform/gl/GlGraphicsSystem.h"'
put tools/formats/Writer.cpp '#include "frontend/Menu.h"'
put app/widgets/TextLabel.h '#include "app/BitmapFont.h"'
put data/Item.h '#include "app/widgets/TextLabel.h"'
put characters/Character.cpp '#include "world/level/Level.h"'
put world/level/Level.cpp '#include "characters/Character.h"'
put world/client/Client.cpp '#include "world/client/GameUiServices.h"'
put world/maze/Maze.cpp '#include "world/style/LevelStyle.h"'
put world/maze/Maze.cpp '#include "platform/core/Random.h"'
put world/style/LevelStyle.cpp '#include "platform/device/GraphicsDevice.h"'
put world/style/LevelStyle.cpp '#include "app/RefManager.h"'
put world/dungeon/DungeonMesh.cpp '#include "world/maze/Maze.h"'
put world/dungeon/DungeonMesh.cpp '#include "world/style/LevelStyle.h"'
put world/dungeon/DungeonMesh.cpp '#include "engine/scene/CollisionTree.h"'
put ui/GameUI.cpp '#include "world/client/GameUiServices.h"'
put ui/GameUI.cpp '#include "world/level/Level.h"'
put ui/GameUI.cpp '#include "characters/Character.h"'
put data/Item.cpp 'Item::Item(const GameServices& services) : services(services) {}'
put platform/media/SoundLibrary.h 'SoundLibrary* SetSoundLibrary(SoundLibrary* library);'
put platform/media/SoundLibrary.h '    ~ScopedSoundLibrary() { SetSoundLibrary(previous); }'
put characters/Character.cpp '    SetName(name);'
put app/Settings.cpp '    SetInt(id, value);'
bash "$check" "$tree" >/dev/null || { echo "FAIL: the clean tree was refused"; exit 1; }

failed=0
forbidden=(
    'engine/mesh/Bad.cpp|#include <SDL.h>'
    'app/Bad.h|#include <GL/gl.h>'
    'data/Bad.cpp|#include <libavcodec/avcodec.h>'
    'ui/Bad.h|#include <SDL_mixer.h>'
    'engine/Bad.cpp|#include "frontend/Menu.h"'
    'app/Bad.cpp|#include "engine/mesh/Mesh.h"'
    'engine/scene/Bad.cpp|#include "../../ui/Panel.h"'
    'frontend/Bad.cpp|#include "game/GameApp.h"'
    'tools/Bad.cpp|#include "game/GameApp.h"'
    'engine/Bad.cpp|#include "platform/gl/GlDevice.h"'
    'platform/device/Bad.cpp|#include <GL/gl.h>'
    'platform/core/Bad.cpp|#include "platform/device/GraphicsDevice.h"'
    'platform/media/Bad.cpp|#include "platform/device/GraphicsDevice.h"'
    'platform/core/Bad.cpp|#include "app/Texture.h"'
    'app/widgets/Bad.cpp|#include "data/Item.h"'
    'world/Bad.cpp|#include "ui/GameUI.h"'
    'characters/Bad.cpp|#include "ui/GameUI.h"'
    'world/level/Bad.cpp|#include "frontend/Menu.h"'
    'world/maze/Bad.cpp|#include "characters/Character.h"'
    'world/maze/Bad.cpp|#include "world/level/Level.h"'
    'world/maze/Bad.cpp|#include "world/client/Client.h"'
    'world/maze/Bad.cpp|#include "platform/device/GraphicsDevice.h"'
    'world/maze/Bad.cpp|#include "app/RefManager.h"'
    'world/maze/sub/Bad.cpp|#include "characters/Character.h"'
    'world/style/Bad.cpp|#include "characters/Character.h"'
    'world/style/Bad.cpp|#include "world/level/Level.h"'
    'world/style/Bad.cpp|#include "world/client/Client.h"'
    'world/dungeon/Bad.cpp|#include "world/level/Level.h"'
    'world/dungeon/Bad.h|#include "characters/Character.h"'
    'world/dungeon/Bad.cpp|#include "world/client/Client.h"'
    'data/Bad.h|void SetItemModelFactory(ItemModelFactory* factory);'
    'app/Bad.cpp|    RefManager::InstallEngineResources(&engine);'
    'game/Bad.cpp|    AppFramework::SetGraphicsSystemFactory(&CreateGraphicsSystem);'
    'characters/Bad.cpp|    SetSoundLibrary(&fake);'
    'world/Bad.cpp|    const SoundLibrary* before = SetSoundLibrary(nullptr);'
    'app/Bad.cpp|    SetClockSource(&FixedClock);'
    'ui/Bad.cpp|    SetGraphicsSystem(&system);'
)
for case in "${forbidden[@]}"; do
    file="${case%%|*}"
    line="${case#*|}"
    put "$file" "$line"
    if bash "$check" "$tree" >/dev/null 2>&1; then
        echo "FAIL: $file with '$line' passed the check"
        failed=1
    fi
    rm "$tree/$file"
done
[[ $failed -eq 0 ]] && echo "PASS"
exit $failed
