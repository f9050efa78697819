#pragma once

// The GL drawing tests' world: the character world's services on the GL test device and a cache that knows
// the card's capabilities, a camera and a full white scene lighting, the level the test builds, and the
// pictures it leaves beside the test program.

#include "engine/render/Camera.h"
#include "engine/render/SceneLighting.h"
#include "support/GlTestDevice.h"
#include "tests/world/dungeon/DrawFixtures.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "world/maze/Maze.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

class GlDrawTest : public ::testing::Test
{
  protected:
    static constexpr uint32_t kWidth = 160;
    static constexpr uint32_t kHeight = 120;
    static constexpr uint32_t kSky = 0xFF102030u;

    void SetUp() override
    {
        ASSERT_TRUE(gl.Ok()) << gl.Failure();
        world.settings.SetInt(IntSetting::ScreenWidth, static_cast<int>(kWidth));
        world.settings.SetInt(IntSetting::ScreenHeight, static_cast<int>(kHeight));
        // The still fog picture: the sample content has no fog video.
        world.settings.SetInt(IntSetting::AnimatedFog, 0);
        cache.SetEngineResources(&GetEngineLoaders());
        world.services.cache = &cache;
        world.services.device = gl.device;
        lighting.SetAmbient(1.0f, 1.0f, 1.0f);
    }
    void TearDown() override
    {
        level.reset();
        cache.ClearAll();
    }

    // The sample caverns of seed 1234 at depth 2, with water, seen from 120 above the middle of the maze.
    void GenerateCaverns()
    {
        content::ContentTree tree(world.folder.Path());
        content::BuildLevelStyleContent(tree);
        content::BuildLevelArtContent(tree);
        ASSERT_TRUE(tree.Ok());
        level = std::make_unique<Level>(world.services, 1, world.folder.Path() + "TEMPLATES/caverns.dat");
        level->Generate(nullptr, 1234, 2);
        ASSERT_NE(level->dungeonMesh, nullptr);
        ASSERT_TRUE(level->style->hasWater);
        const Maze& maze = *level->maze;
        centre = {static_cast<float>(maze.width) * level->tileWidth * 0.5f, 0.0f,
                  -static_cast<float>(maze.height) * level->tileWidth * 0.5f};
        camera.eye = centre + Vec3{0.0f, 120.0f, -1.0f};
        camera.target = centre;
        camera.Update();
    }

    // The frame the level's passes draw into: seen through the camera, cleared to the sky, nothing culled.
    void BeginFrame()
    {
        GraphicsDevice* device = gl.device;
        device->SetTransform(TransformType::World, MatrixIdentity());
        device->SetTransform(TransformType::Projection, camera.projection);
        device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
        device->SetRenderState(RenderState::ZEnable, ZBufferType::kTrue);
        device->SetRenderState(RenderState::ZWriteEnable, 1);
        device->BeginScene();
        device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, kSky, 1.0f, 0);
    }

    std::vector<uint32_t> EndFrame()
    {
        gl.device->EndScene();
        return gl.PresentAndRead();
    }

    Image Picture(const std::vector<uint32_t>& pixels) const
    {
        return MakeImage(kWidth, kHeight, false,
                         [&](uint32_t x, uint32_t y) { return gl.Pixel(pixels, x, y); });
    }

    void Keep(const std::vector<uint32_t>& pixels, const std::string& name) const
    {
        std::ofstream(TestPicturePath(name), std::ios::binary) << PngFileBytes(Picture(pixels));
    }

    static int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int different = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (!ColorsNear(a[i], b[i], 12))
                ++different;
        return different;
    }

    GlTestDevice gl{kWidth, kHeight};
    CharacterWorld world;
    CapHardware hardware;
    RefManager cache{&world.settings, &hardware, world.folder.Path()};
    SceneLighting lighting{&world.settings};
    Camera camera{&world.settings};
    // The middle of the generated maze.
    Vec3 centre;
    std::unique_ptr<Level> level;
};
