#pragma once

// The GL drawing tests' world: the character world's services on the GL test device (of the size the test
// draws at) and a cache that knows the card's capabilities, a camera and a full white scene lighting, the
// level the test builds with the characters standing in it, and the pictures it leaves beside the test
// program.

#include "engine/render/Camera.h"
#include "engine/render/SceneLighting.h"
#include "engine/scene/Scene.h"
#include "support/GlTestDevice.h"
#include "tests/world/dungeon/DrawFixtures.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "tools/content/MonsterFiles.h"
#include "world/maze/Maze.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

template <uint32_t Width, uint32_t Height> class GlDrawTestOf : public ::testing::Test
{
  protected:
    static constexpr uint32_t kWidth = Width;
    static constexpr uint32_t kHeight = Height;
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
        ASSERT_NE(level->geometry.dungeonMesh, nullptr);
        ASSERT_TRUE(level->geometry.style->hasWater);
        const Maze& maze = *level->geometry.maze;
        centre = {static_cast<float>(maze.width) * level->geometry.tileWidth * 0.5f, 0.0f,
                  -static_cast<float>(maze.height) * level->geometry.tileWidth * 0.5f};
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

    // The sample town 80 units across with its scene, the hero standing in its middle and his terrier six
    // units to his left; the town's, the hero's, the monsters' and the rings' sample content is built first.
    struct SampleTown
    {
        Character* hero = nullptr;
        Character* terrier = nullptr;
    };
    SampleTown MakeSampleTown()
    {
        content::ContentTree tree(world.folder.Path());
        content::BuildTownContent(tree);
        content::BuildHeroContent(tree);
        content::BuildMonsterContent(tree);
        content::BuildRingContent(tree);
        EXPECT_TRUE(tree.Ok());
        level = test_level::Town(world.services, world.folder.Path(), {-40.0f, 0.0f, -40.0f},
                                 {40.0f, 0.0f, 40.0f});
        level->town.townScene = cache.AddScene(gl.device, "TOWN/town.scn", "", true, false, 1, false);
        EXPECT_NE(FromId<Scene>(level->town.townScene), nullptr);
        SampleTown town;
        town.hero = AddCharacter("PLAYER/lower.sms", "PLAYER/upper.sms", "PLAYER/head1.mdl",
                                 "PLAYER/hair1.mdl", "PLAYER/collision.mdl", {0.0f, 0.0f, 0.0f});
        town.hero->identity.headIndex = 1;
        town.terrier = AddCharacter(content::MonsterModelPath("terrier"), "", "", "",
                                    content::MonsterCollisionPath("terrier"), {-6.0f, 0.0f, 0.0f});
        return town;
    }

    // A character of the level standing at the point with the models given ("" for none).
    Character* AddCharacter(const std::string& bodyPath, const std::string& upperPath,
                            const std::string& headPath, const std::string& hairPath,
                            const std::string& collisionPath, const Vec3& at)
    {
        auto* c = new Character(world.services);
        c->BuildVisuals(bodyPath, upperPath, headPath, hairPath, "", collisionPath, "");
        c->placement.position = at + Vec3{0.0f, c->placement.collisionRadius, 0.0f};
        c->placement.groundPoint = at;
        c->Animate(0.0f);
        level->contents.characters.AddToFront(c);
        return c;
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

using GlDrawTest = GlDrawTestOf<160, 120>;
