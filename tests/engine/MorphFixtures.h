#pragma once

// Shared set-up of the animated-mesh tests: a cache over the engine's own loaders, a
// recording device, and small mesh files built with the format writers.

#include "EngineTestSettings.h"
#include "app/RefManager.h"
#include "engine/EngineLoaders.h"
#include "engine/morph/AnimatedMesh.h"
#include "engine/morph/AnimatedModel.h"
#include "support/RecordingDevice.h"
#include "tools/formats/AnimatedMeshFile.h"

#include <string>
#include <vector>

struct MorphWorld
{
    MorphWorld();
    ~MorphWorld();
    MorphWorld(const MorphWorld&) = delete;
    MorphWorld& operator=(const MorphWorld&) = delete;

    // Writes the file below the folder and loads it through the cache, its textures from
    // the file's own folder.
    AnimatedMesh* Load(const std::string& name, const std::vector<std::uint8_t>& bytes);
    AnimatedMesh* Load(const std::string& name, const formats::AnimatedMeshFile& file);
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    int MaterialCount() { return static_cast<int>(cache.Materials().Size()); }

    EngineTestSettings s;
    RefManager cache{&s.settings, nullptr, s.folder.Path()};
    RecordingDevice* device = nullptr;
};

// Vertex positions in file units: vertex v of frame f.
using FramePosition = std::int16_t;

// One surface of quadCount quads side by side (two triangles each, material 0), frames
// frames long; in frame f every vertex is moved f units (file units) along x. One tag
// "HAND" whose origin is (f, 2f, 3f) in frame f.
formats::AnimatedMeshFile QuadStrip(formats::AnimatedMeshFile::Version version, int quadCount, int frames);

// A material record with the given texture slots (name index per slot, -1 none).
formats::MaterialRecord MaterialWith(const std::string& name, std::array<std::int32_t, 7> textures);
