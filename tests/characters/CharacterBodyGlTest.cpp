/*
 * Renders three characters built from generated content with a real GL device and checks the
 * pixels. Animate fills in the attachment matrices and the world matrices of held items, and the
 * local Draw combines these with scale, placement and view, so each picture needs an Animate
 * before it. One picture is taken at rest and one after a short walk. Both are written as PNG
 * files, and the checks count pixels per third of the image instead of comparing with a stored
 * picture.
 */
#include "characters/Character.h"

#include "support/GlTestDevice.h"
#include "support/TextureFixtures.h"
#include "tests/characters/BodyFixtures.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "tools/content/MonsterFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

// The hero with a sword in the right hand, the pet and a rat from the sample content, drawn for real through
// their model handles where the body's own transforms put them.
namespace
{
constexpr uint32_t kWidth = 240;
constexpr uint32_t kHeight = 120;
constexpr uint32_t kBackground = 0xFF203040u;
const Vec3 kLight{0.3f, -0.8f, 0.5f};

// The body and parts at scale x world x ground point, the head and hair at the HEAD point, the held items at
// theirs.
void Draw(GraphicsDevice* device, Character& c, const Matrix& view)
{
    const Vec3& ground = c.placement.groundPoint;
    const float s = c.visuals.scale;
    // With row vectors the leftmost matrix applies first: the body is scaled and turned about its
    // own origin and then moved, so the ground point itself is not scaled.
    const Matrix base =
        MatrixScaling(s, s, s) * c.placement.world * MatrixTranslation(ground.x, ground.y, ground.z);
    // The pet and the rat are built without an upper body, so that model may be null.
    for (ModelInstance* model : {c.visuals.bodyModel.get(), c.UpperBodyModel()})
        if (model)
            model->Render(device, base * view, kLight, true);
    const int32_t head = c.visuals.attachBones[AttachmentPoints::kHead];
    // The HEAD matrix is relative to the body and needs the base after it. A bone of -1 means the
    // body has no such point, and its matrix is not used.
    for (ModelInstance* model : {c.HeadModel(), c.HairModel()})
        if (model && head != -1)
            model->Render(device, c.visuals.attachMatrices[AttachmentPoints::kHead] * base * view, kLight,
                          true);
    for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
        if (c.SlotDisplayPoint(slot, true) != -1)
            if (Item* item = c.inventory->ItemAt(slot); item && item->model)
                item->model->Render(device, item->worldMatrix * view, kLight, true);
}

// Counts the pixels in columns x0 up to but not including x1 that differ from the background by
// more than a small tolerance.
int Drawn(const std::vector<uint32_t>& pixels, uint32_t x0, uint32_t x1)
{
    int count = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            count += !ColorsNear(pixels[y * kWidth + x], kBackground, 4);
    return count;
}
} // namespace

TEST(CharacterBodyGl, TheHeroThePetAndARatStandWhereTheirTransformsPutThem)
{
    GlTestDevice gl(kWidth, kHeight);
    REQUIRE_GL_DEVICE(gl);
    CharacterWorld world;
    // The models are created on the device of the services, so the GL device has to be in place
    // before any character is built.
    world.services.device = gl.device;
    content::ContentTree tree(world.folder.Path());
    content::BuildHeroContent(tree);
    content::BuildMonsterContent(tree);
    content::BuildRingContent(tree);
    ASSERT_TRUE(tree.Ok());
    formats::StaticMeshFile sword;
    sword.objects.push_back(QuadObject(content::BoxQuads({-0.15f, -0.5f, -0.15f}, {0.15f, 4.0f, 0.15f})));
    sword.textures = {{"sword.png", 0}};
    sword.materials = {MaterialWith("BLADE", 0, {{formats::MaterialRecord::Colour, 0}})};
    world.Write("ITEMS/sword.mdl", formats::WriteStaticMesh(sword));
    // The texture is pale in all three channels, which lets the blade be told apart by brightness
    // further down.
    world.folder.Write("ITEMS/sword.png", PngBytes(4, 4, 0xFFE0E0F0u));

    Character hero(world.services);
    hero.BuildVisuals("PLAYER/lower.sms", "PLAYER/upper.sms", "PLAYER/head1.mdl", "PLAYER/hair1.mdl", "",
                      "PLAYER/collision.mdl", "");
    Character pet(world.services);
    pet.BuildVisuals(content::MonsterModelPath("terrier"), "", "", "", "",
                     content::MonsterCollisionPath("terrier"), "");
    Character rat(world.services);
    rat.BuildVisuals(content::MonsterModelPath("rat"), "", "", "", "", content::MonsterCollisionPath("rat"),
                     "");
    ASSERT_NE(nullptr, hero.visuals.bodyModel);
    ASSERT_NE(-1, hero.visuals.attachBones[AttachmentPoints::kRightHand]);
    ASSERT_NE(-1, hero.visuals.attachBones[AttachmentPoints::kHead]);
    ASSERT_NE(nullptr, body::Hold(world, hero, Slots::kRightHand, ItemType::Sword, "ITEMS/sword.mdl"));

    const float xs[] = {-5.5f, 0.0f, 5.5f};
    Character* all[] = {&pet, &hero, &rat};
    for (int i = 0; i < 3; ++i)
        all[i]->placement.groundPoint = {xs[i], 0.0f, 0.0f};
    // From 13 units away a vertical angle of 0.8 shows about 5.5 units above and below the centre
    // and, at twice the width, 11 to each side. A third of the picture is then some 7.4 units
    // wide, so x = -5.5, 0 and 5.5 fall into the left, middle and right thirds.
    const Matrix view = MatrixLookAtLH({0.0f, 4.0f, -13.0f}, {0.0f, 2.5f, 0.0f}, {0.0f, 1.0f, 0.0f});
    const auto picture = [&](const std::string& name)
    {
        GraphicsDevice* device = gl.device;
        body::SetUpLitFrame(device, kLight,
                            MatrixPerspectiveFovLH(0.8f, float(kWidth) / float(kHeight), 0.1f, 100.0f));
        device->BeginScene();
        device->Clear(0, nullptr, ClearFlag::kTarget | ClearFlag::kZBuffer, kBackground, 1.0f, 0);
        for (Character* c : all)
            Draw(device, *c, view);
        device->EndScene();
        std::vector<uint32_t> pixels = gl.PresentAndRead();
        std::ofstream(TestPicturePath(name), std::ios::binary) << PngFileBytes(MakeImage(
            kWidth, kHeight, false, [&](uint32_t x, uint32_t y) { return pixels[y * kWidth + x]; }));
        return pixels;
    };

    // A step of zero length places the heads and the sword without moving the clips on; this is
    // the rest pose.
    for (Character* c : all)
        c->Animate(0.0f);
    const std::vector<uint32_t> rest = picture("character_bodies_rest.png");
    for (Character* c : all)
    {
        c->placement.moving = true;
        // Twelve steps of a thirtieth make 0.4 seconds, enough for the walk to have replaced the
        // idle clip and moved the limbs.
        for (int frame = 0; frame < 12; ++frame)
            c->Animate(1.0f / 30.0f);
    }
    ASSERT_TRUE(rat.visuals.bodyModel->IsAnimationPlaying("WALK"));
    const std::vector<uint32_t> walking = picture("character_bodies_walking.png");
    SCOPED_TRACE("pictures: " + TestPicturePath("character_bodies_rest.png") +
                 " and character_bodies_walking.png");

    // Each body where it stands, the sky above them clear.
    const uint32_t third = kWidth / 3;
    // The animals are small and get a low bar; the hero fills far more of his third.
    EXPECT_GT(Drawn(walking, 0, third), 40) << "the pet";
    EXPECT_GT(Drawn(walking, third, 2 * third), 400) << "the hero";
    EXPECT_GT(Drawn(walking, 2 * third, kWidth), 40) << "the rat";
    // The pale blade in the hero's hand.
    int blade = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = third; x < 2 * third; ++x)
        {
            const uint32_t p = walking[y * kWidth + x];
            // All three channels must exceed 0x90. The background, at most 0x40 in any channel,
            // cannot count.
            blade += ((p >> 16) & 0xFF) > 0x90 && ((p >> 8) & 0xFF) > 0x90 && (p & 0xFF) > 0x90;
        }
    EXPECT_GT(blade, 10) << "the sword";
    // Indices 0 and kWidth - 1 are the two ends of the first row.
    for (const uint32_t corner : {0u, kWidth - 1})
        EXPECT_TRUE(ColorsNear(walking[corner], kBackground, 4));
    int changed = 0;
    // The tolerance of 8 keeps slight shading differences from passing as movement.
    for (size_t i = 0; i < rest.size(); ++i)
        changed += !ColorsNear(rest[i], walking[i], 8);
    EXPECT_GT(changed, 50) << "the walk is not the rest pose";
}
