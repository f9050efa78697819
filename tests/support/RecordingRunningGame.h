#pragma once

// The running game as the interface sees it, for the interface's tests: the level the test gives, and a
// note of every call the interface makes back into the game.

#include "world/client/RunningGame.h"

#include <string>
#include <vector>

class RecordingRunningGame final : public RunningGame
{
  public:
    Level* CurrentLevel() override { return level; }
    void StopMusic() override { calls.push_back("StopMusic"); }
    void CursorToGround(Vec3& out) override
    {
        calls.push_back("CursorToGround");
        out = ground;
    }

    void ApplyLighting(GraphicsDevice*, const Matrix&) override { calls.push_back("ApplyLighting"); }

    Level* level = nullptr;
    Vec3 ground{};
    std::vector<std::string> calls;
};
