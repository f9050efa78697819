// The sample town drawn for real on the GL device with the hero and his pet in it, and the heads-up bar over
// it in the overlay pass: the bars filled to the hero's values, his gold under the purse, the pet's panel
// with its life. The picture is left beside the test program ("ui_town_hud.png") to be looked at; the checks
// find the fills ending where the values put them and the gold's glyphs where the bar writes them.
#include "ui/HudBar.h"

#include "PictureChecks.h"
#include "WindowFixture.h"
#include "characters/Character.h"
#include "data/Inventory.h"
#include "tests/world/dungeon/GlDrawFixtures.h"

namespace
{
class HudPictureGl : public GlDrawTestOf<1024, 768>
{
  protected:
    void SetUp() override
    {
        GlDrawTestOf::SetUp();
        content::ContentTree tree(world.folder.Path());
        content::BuildFontContent(tree);
        content::BuildMenuContent(tree);
        content::BuildHudContent(tree);
        ASSERT_TRUE(tree.Ok());
    }

    template <class Pick>
    int Count(const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1, Pick pick)
    {
        return CountPixels(gl, pixels, x0, y0, x1, y1, pick);
    }
};

TEST_F(HudPictureGl, TheTownWithTheBarFilledToTheHerosValuesAndHisGold)
{
    const SampleTown town = MakeSampleTown();
    ASSERT_FALSE(HasFailure());
    Character* hero = town.hero;
    Character* pet = town.terrier;
    hero->party.minions.push_back(pet);
    pet->party.master = hero;
    pet->party.isPet = true;
    hero->stats.life = 30.0f;
    hero->stats.maxLife = 50;
    hero->stats.mana = 10.0f;
    hero->stats.maxMana = 40;
    hero->stats.stamina = 50.0f;
    hero->stats.maxStamina = 50;
    hero->stats.experience = 1100;
    hero->stats.level = 2;
    hero->inventory->AddGold(2750);
    pet->stats.life = 9.0f;
    pet->stats.maxLife = 36;
    camera.eye = {0.0f, 14.0f, -24.0f};
    camera.target = {0.0f, 2.0f, 0.0f};
    camera.Update();

    const ResourceId font = LoadInterfaceFont(cache);
    std::vector<uint32_t> pixels;
    {
        AppStateQueue queue;
        HudBar hud(gl.device, &cache, &world.settings, &queue);
        hud.hero = hero;
        hud.pet = pet;
        hud.SetLife(hero->stats.maxLife, hero->stats.life);
        hud.SetMana(hero->stats.maxMana, hero->stats.mana);
        hud.SetStamina(hero->stats.maxStamina, hero->stats.stamina);
        hud.SetExperience(1424, 847, hero->stats.experience);
        hud.SetPetLife(pet->stats.maxLife, pet->stats.life);

        const auto frame = [&]
        {
            BeginFrame();
            gl.device->SetTransform(TransformType::View, camera.view);
            level->Render({}, &lighting, camera.view, &camera, MatrixIdentity(), nullptr, nullptr);
            level->DrawCharacters(&lighting, camera.view, &camera);
            level->DrawTownScene(camera.view, &camera);
            // The overlay pass the game draws its interface in.
            GraphicsDevice* device = gl.device;
            device->SetTransform(TransformType::Projection, MatrixOrthoLH(1024.0f, 768.0f, 1.0f, 10.0f));
            device->SetTransform(TransformType::World, MatrixIdentity());
            device->SetTransform(TransformType::View, MatrixIdentity());
            device->SetRenderState(RenderState::Lighting, 0);
            device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::kTexture);
            device->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
            device->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
            device->SetRenderState(RenderState::ZWriteEnable, 0);
            device->SetRenderState(RenderState::ZEnable, ZBufferType::kFalse);
            hud.Render(device, HudFacts{});
            return EndFrame();
        };
        // The first frame makes the groups the bar shows (the pet's panel); the second draws them.
        frame();
        pixels = frame();
    }
    cache.ReleaseFont(font);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    Keep(pixels, "ui_town_hud.png");
    SCOPED_TRACE("picture: " + TestPicturePath("ui_town_hud.png"));

    const auto red = [](Rgb c) { return c.r > 100 && c.r > c.g * 2 && c.r > c.b * 2; };
    const auto blue = [](Rgb c) { return c.b > 100 && c.b > c.r * 2; };
    const auto bright = [](Rgb c) { return c.r > 150 && c.g > 150; };
    // Life 30 of 50 fills the bar to x 299, mana 10 of 40 to x 709; the troughs beyond stay dark.
    EXPECT_GT(Count(pixels, 226, 740, 296, 756, red), 900);
    EXPECT_EQ(Count(pixels, 304, 740, 348, 756, red), 0);
    EXPECT_GT(Count(pixels, 680, 740, 706, 756, blue), 300);
    EXPECT_EQ(Count(pixels, 714, 740, 802, 756, blue), 0);
    // The pet's 9 of 36 on its panel, filling a quarter of its 118 units.
    EXPECT_GT(Count(pixels, 17, 151, 42, 163, red), 150);
    EXPECT_EQ(Count(pixels, 50, 151, 130, 163, red), 0);
    // "2750 GP" under the purse, centred on 930, and the purse above it.
    EXPECT_GT(Count(pixels, 895, 727, 965, 750, bright), 60);
    EXPECT_EQ(Count(pixels, 700, 727, 760, 750, bright), 0);
    EXPECT_GT(Count(pixels, 905, 680, 950, 720, [](Rgb c) { return c.r > c.b + 30; }), 500);
    // The bar's stone covers the town along the bottom, and the town shows above it.
    EXPECT_FALSE(ColorsNear(gl.Pixel(pixels, 512, 760), kSky, 8));
    EXPECT_FALSE(ColorsNear(gl.Pixel(pixels, 512, 300), kSky, 8));
}
} // namespace
