// The level's passes drawn for real on the GL device: a seeded dungeon of the sample caverns with its
// water, the fog around the hero and the map over it; and the sample town with the hero, the pet and a rat
// standing in it. Each frame is drawn again with the level's main pass left out, and the two must differ. The
// pictures are left beside the test program (level_dungeon.png, level_dungeon_no_main.png, level_town.png,
// level_town_no_main.png). The town also matches a reference kept with the fixtures; when its drawing
// changes on purpose, regenerate the reference with (one line)
//     LEVEL_REFERENCE_UPDATE=1 xvfb-run -a -s "-screen 0 1280x1024x24"
//     build/dev/tests/world_tests --gtest_filter='LevelDrawGl.*'
// and look at the new tests/fixtures/world/level_town.png before committing it.
#include "engine/scene/Scene.h"
#include "support/TextureFixtures.h"
#include "tests/world/dungeon/GlDrawFixtures.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "tools/content/MonsterFiles.h"

#include <cstdlib>

namespace
{
const char* const kTownReference = TEST_FIXTURE_DIR "/world/level_town.png";

class LevelDrawGl : public GlDrawTest
{
  protected:
    std::vector<uint32_t> EndFrame(const std::string& name)
    {
        std::vector<uint32_t> pixels = GlDrawTest::EndFrame();
        Keep(pixels, name);
        return pixels;
    }
};

TEST_F(LevelDrawGl, ASeededDungeonWithFogWaterAndTheMapDiffersWithoutItsMainPass)
{
    GenerateCaverns();
    if (HasFatalFailure())
        return;
    level->RevealAround(centre);
    level->RefreshDungeonMesh();
    level->UpdateDungeonMesh(0.5f);

    const auto frame = [&](bool mainPass, const std::string& name)
    {
        BeginFrame();
        level->UpdateVisibility(&camera);
        if (mainPass)
            level->Render(centre, &lighting, camera.view, &camera, MatrixIdentity(), nullptr, nullptr);
        level->DrawMeshOverlay(camera.view);
        // The map's transform carries the projection; the patch draws set only the view.
        gl.device->SetTransform(TransformType::Projection, MatrixIdentity());
        level->DrawMap(MatrixScaling(0.3f, 0.3f, 0.3f) * camera.view * camera.projection, nullptr);
        return EndFrame(name);
    };
    const std::vector<uint32_t> full = frame(true, "level_dungeon.png");
    const std::vector<uint32_t> bare = frame(false, "level_dungeon_no_main.png");
    SCOPED_TRACE("pictures: " + TestPicturePath("level_dungeon.png"));
    ASSERT_EQ(full.size(), static_cast<size_t>(kWidth * kHeight));
    EXPECT_GT(Differences(full, bare), static_cast<int>(kWidth * kHeight / 20)) << "the revealed floor";
}

TEST_F(LevelDrawGl, TheTownWithTheHeroThePetAndARatMatchesItsReference)
{
    MakeSampleTown();
    if (HasFailure())
        return;
    AddCharacter(content::MonsterModelPath("rat"), "", "", "", content::MonsterCollisionPath("rat"),
                 {6.0f, 0.0f, 0.0f});
    camera.eye = {0.0f, 14.0f, -24.0f};
    camera.target = {0.0f, 2.0f, 0.0f};
    camera.Update();

    const auto frame = [&](bool mainPass, const std::string& name)
    {
        BeginFrame();
        if (mainPass)
            level->Render({}, &lighting, camera.view, &camera, MatrixIdentity(), nullptr, nullptr);
        level->DrawCharacters(&lighting, camera.view, &camera);
        level->DrawTownScene(camera.view, &camera);
        return EndFrame(name);
    };
    const std::vector<uint32_t> full = frame(true, "level_town.png");
    EXPECT_EQ(level->counters.charactersDrawn, 3);
    const std::vector<uint32_t> bare = frame(false, "level_town_no_main.png");
    SCOPED_TRACE("pictures: " + TestPicturePath("level_town.png"));
    EXPECT_GT(Differences(full, bare), static_cast<int>(kWidth * kHeight / 10));

    const Image picture = Picture(full);
    if (std::getenv("LEVEL_REFERENCE_UPDATE"))
        std::ofstream(kTownReference, std::ios::binary) << PngFileBytes(picture);
    const std::string bytes = ReadFileBytes(kTownReference);
    Image reference;
    ASSERT_TRUE(DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reference))
        << "no reference picture at " << kTownReference << "; see the top of this file";
    ASSERT_EQ(reference.width, kWidth);
    ASSERT_EQ(reference.height, kHeight);
    // A few edge pixels may round the other way on another rasteriser.
    int different = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            different += !ColorsNear(picture.At(x, y), reference.At(x, y), 12);
    EXPECT_LE(different, static_cast<int>(kWidth * kHeight / 100));
}
} // namespace
