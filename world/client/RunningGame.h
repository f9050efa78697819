#pragma once

// What the in-game interface sees of the running game: the few calls it makes back into it, and no more. The
// running game implements it (Client); the interface's tests hand it a small double. The level, the hero and
// the pet the interface reaches directly.

#include "platform/core/Math.h"

class GraphicsDevice;
class Level;

class RunningGame
{
  public:
    virtual ~RunningGame() = default;

    // Null between two levels.
    virtual Level* CurrentLevel() = 0;
    virtual void StopMusic() = 0;
    // The point on the ground under the cursor, where a spell cast from the interface lands.
    virtual void CursorToGround(Vec3& out) = 0;
    // The game's lights set for a model drawn with the world matrix (the revival dialog's own scene).
    virtual void ApplyLighting(GraphicsDevice* device, const Matrix& world) = 0;
};
