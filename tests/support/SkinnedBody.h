#pragma once

// A one-bone skinned body written with the format writers: the mesh, a still clip per animation beside it
// and the animation list that names them, with the key events asked for.

#include "support/TempFolder.h"

#include <string>
#include <vector>

namespace test_bodies
{
struct Key
{
    std::string animation;
    float frame;
    std::string name;
};

// A tag point with its data text (the particle or glow type a PARTICLE or GLOW tag names).
struct Tag
{
    std::string name;
    std::string data;
};

// The path is under the folder; every clip is `frames` frames long, played at `fps`. Tag t stands still at
// (t, 1, 0).
void WriteSkinnedBody(const TempFolder& folder, const std::string& path,
                      const std::vector<std::string>& animations, const std::vector<Key>& keys = {},
                      float fps = 30.0f, int frames = 2, const std::vector<Tag>& tags = {});
} // namespace test_bodies
