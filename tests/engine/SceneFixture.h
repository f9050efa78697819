#pragma once

// A program folder for scene and collision tests: settings with their defaults, a recording
// device, a cache over the folder, and writers for scene and collision fixtures made with
// the format writers.

#include <memory>
#include <string>
#include <vector>

#include "EngineTestSettings.h"
#include "app/Material.h"
#include "app/RefManager.h"
#include "engine/scene/CollisionModel.h"
#include "engine/scene/Scene.h"
#include "support/TextureFixtures.h"
#include "tests/support/RecordingDevice.h"
#include "tools/formats/CollisionFile.h"
#include "tools/formats/SceneFile.h"

class SceneFixture
{
  public:
    SceneFixture()
    {
        device = RecordingDevice::CreateStandalone();
        cache = std::make_unique<RefManager>(&s.settings, nullptr, s.folder.Path());
    }
    ~SceneFixture()
    {
        cache.reset();
        device->Release();
    }
    SceneFixture(const SceneFixture&) = delete;
    SceneFixture& operator=(const SceneFixture&) = delete;

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        return s.folder.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string WriteScene(const formats::SceneFile& file, const std::string& name = "TOWN/test.scn") const
    {
        return Write(name, formats::WriteScene(file));
    }
    void Texture(const std::string& name, uint32_t argb = 0xFF808080u) const
    {
        s.folder.Write(name, PngBytes(8, 8, argb));
    }
    std::unique_ptr<Scene> Load(const std::string& path, bool collide = true, bool quadtree = true,
                                bool reflectionTargets = false)
    {
        auto scene = std::make_unique<Scene>(cache.get(), &s.settings);
        scene->Load(device, path, "", collide, reflectionTargets, quadtree);
        return scene;
    }
    // References the cache's materials hold, summed over every entry.
    int MaterialReferences()
    {
        int total = 0;
        for (size_t i = 0; i < cache->Materials().Size(); ++i)
            total += cache->Materials().At(i).count;
        return total;
    }

    EngineTestSettings s;
    RecordingDevice* device = nullptr;
    std::unique_ptr<RefManager> cache;
};

namespace scenefixtures
{
// A material record with a base texture in table slot `texture` (-1 for none).
formats::MaterialRecord MaterialWith(std::int32_t index, std::int32_t texture);
// A flat square of two triangles at height y, corners equal points, one group of material m.
formats::SceneFile::Mesh Square(float x, float z, float side, std::int16_t material,
                                bool withNormals = false);
// One material ("GRASS", base "grass.png"), one square, a spot light, a "START" marker with
// data, a closed "CAMERA" path; header colour (1, 0.5, 0).
formats::SceneFile MinimalScene();
formats::CollisionFile MinimalCollision();
} // namespace scenefixtures
