/*
 * Checks how a Character builds, swaps, tints and releases the models it is drawn with. Tests
 * first write small model files into the world's folder, then let BuildVisuals or one of the
 * setters load them by path, so a file has to exist before the call that names it. The results are
 * read from the character's visuals, its tag queries and the materials of its models. Loaded
 * meshes sit in a cache shared through the world, and its size after a purge shows whether
 * building and releasing left the right entries behind.
 */
#include "characters/Character.h"

#include "app/BitmapFont.h"
#include "app/Material.h"
#include "app/widgets/TextLabel.h"
#include "app/widgets/UiImage.h"
#include "app/widgets/WidgetQuad.h"
#include "engine/scene/BoundingBox.h"
#include "engine/static/StaticMesh.h"
#include "tests/characters/BodyFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using body::Clips;

// The framework makes a new fixture for each test, so cache sizes and written files do not carry
// over from one to another. Characters are locals of the test bodies and are gone before the world
// they use.
class CharacterVisualsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        world.WriteStandardSounds();
        world.WriteBox("BODY/collision.mdl", {-2.5f, 0.0f, -2.5f}, {2.5f, 6.0f, 2.5f});
    }

    // A monster's body: the model alone, with its collision box.
    void Build(Character& c, const std::string& bodyPath)
    {
        c.BuildVisuals(bodyPath, "", "", "", "", "BODY/collision.mdl", "");
    }

    static float Diffuse(const ModelInstance* model)
    {
        return model && model->GetMaterialCount() > 0 ? model->GetMaterialTexture(0)->deviceMaterial.diffuse.r
                                                      : -1.0f;
    }

    CharacterWorld world;
};

TEST_F(CharacterVisualsTest, TheCollisionBoxGivesTheRadiusAndAMissingOneIsGuarded)
{
    body::WriteTaggedBody(world, "BODY/body.sms", {}, Clips({"IDLE"}));
    Character c(world.services);
    // 0.7 differs from the 1.5 that the collision box yields, so a radius that was replaced can be
    // told from one that was kept.
    c.placement.collisionRadius = 0.7f;
    Build(c, "BODY/body.sms");
    EXPECT_FLOAT_EQ(1.5f, c.placement.collisionRadius);
    EXPECT_NE(0u, c.visuals.collisionMeshId);

    // Without its mesh the character keeps the radius it had and nothing it is tested against meets it.
    Character lost(world.services);
    lost.placement.collisionRadius = 0.7f;
    lost.BuildVisuals("BODY/body.sms", "", "", "", "", "BODY/nosuch.mdl", "");
    EXPECT_FLOAT_EQ(0.7f, lost.placement.collisionRadius);
    EXPECT_EQ(0u, lost.visuals.collisionMeshId);
    // The box is set by hand around the path of both queries. They would cross it, so their false
    // answers come from the absent collision mesh and not from a miss.
    lost.placement.boxMin = {-10, -10, -10};
    lost.placement.boxMax = {10, 10, 10};
    Vec3 point, normal;
    EXPECT_FALSE(lost.IntersectSegment({-5, 1, 0}, {5, 1, 0}, point, normal));
    Vec3 centre, contact;
    EXPECT_FALSE(lost.IntersectSweptSphere({-5, 1, 0}, {5, 1, 0}, 0.5f, centre, contact, normal));
}

TEST_F(CharacterVisualsTest, TheBoxIsSquareAboutTheUprightAndReachesTheGround)
{
    // The farthest reach from the upright is 3, on the positive x side, so x and z both become -3
    // to 3. The bottom drops from 0.5 to 0 while the top stays at 4.
    world.WriteBox("BODY/lopsided.mdl", {-1.0f, 0.5f, -2.0f}, {3.0f, 4.0f, 2.0f});
    Character c(world.services);
    Build(c, "BODY/lopsided.mdl");
    ASSERT_NE(nullptr, c.visuals.bounds);
    EXPECT_EQ((Vec3{-3.0f, 0.0f, -3.0f}), c.visuals.bounds->localMinimum);
    EXPECT_EQ((Vec3{3.0f, 4.0f, 3.0f}), c.visuals.bounds->localMaximum);
}

TEST_F(CharacterVisualsTest, AttachmentPointsComeFromTheLastTagOfTheirName)
{
    // Tags are numbered from 0 and matched without regard to case. RightHand at 0 and RIGHTHAND at
    // 3 compete, and 3 wins as the later one. Names that begin with MOUTH or EYE are gathered as
    // 1, 2 and 5; LEFTEYE at 4 has EYE at its end and stays out.
    body::WriteTaggedBody(world, "BODY/body.sms",
                          {"RightHand", "mouth1", "Eye2", "RIGHTHAND", "LEFTEYE", "MOUTHEYE"},
                          Clips({"IDLE", "RUN"}));
    Character c(world.services);
    Build(c, "BODY/body.sms");

    for (int part = 0; part < 6; ++part)
        EXPECT_EQ(nullptr, c.visuals.partModels[part]) << part;
    EXPECT_EQ(6, c.GetTagScanCount());
    EXPECT_EQ(3, c.visuals.attachBones[AttachmentPoints::kRightHand]);
    EXPECT_EQ(-1, c.visuals.attachBones[AttachmentPoints::kHead]);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 5}), c.visuals.mouthTags);
    EXPECT_TRUE(c.placement.canRun) << "the body has RUN";

    // The point follows its tag on the body's pose; an index past every model answers the character.
    Vec3 tag;
    EXPECT_EQ((Vec3{3.0f, 1.0f, 0.0f}), c.GetTagPosition(tag, 3));
    // The fourth row of the matrix holds the translation, so it must agree with the tag position
    // read above.
    EXPECT_EQ((Vec3{3.0f, 1.0f, 0.0f}),
              (Vec3{c.visuals.attachMatrices[AttachmentPoints::kRightHand].m[3][0],
                    c.visuals.attachMatrices[AttachmentPoints::kRightHand].m[3][1],
                    c.visuals.attachMatrices[AttachmentPoints::kRightHand].m[3][2]}));
    c.identity.name = "Rat";
    // Six tags end at index 5, so 6 is the first index past them. Name and data then fall back to
    // the character's name, and the position to the upper corner of its bounds.
    EXPECT_EQ("Rat", c.GetTagName(6));
    EXPECT_EQ("Rat", c.GetTagData(6));
    EXPECT_EQ("DATA", c.GetTagData(0));
    EXPECT_EQ(c.visuals.bounds->localMaximum, c.GetTagPosition(tag, 6));
}

TEST_F(CharacterVisualsTest, TheTagsChooseWhichPlacesTheBodyCarries)
{
    body::WriteTaggedBody(world, "BODY/body.sms", {"HEAD", "LeftHand", "NONE"}, Clips({"IDLE"}));
    Character c(world.services);
    // All slots are closed and the right hand alone is opened again, so any other slot found open
    // after the build was opened by it. The shield is the one that has to stay closed.
    for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
        c.inventory->SetSlotAvailable(slot, false);
    c.inventory->SetSlotAvailable(Slots::kRightHand, true);
    Build(c, "BODY/body.sms");

    for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
    {
        SCOPED_TRACE(slot);
        // Slot 3 stays as the inventory had it, slot 4 too.
        EXPECT_EQ(slot != Slots::kShield, c.inventory->IsSlotAvailable(slot));
    }
    EXPECT_FALSE(c.placement.canRun);
    EXPECT_EQ(2, c.visuals.attachBones[AttachmentPoints::kNone]);

    // Boots take part but are never placed, whatever a tag is called; a necklace never takes part.
    ASSERT_NE(nullptr, body::Hold(world, c, Slots::kBoots, ItemType::Boots, ""));
    ASSERT_NE(nullptr, body::Hold(world, c, Slots::kNecklace, ItemType::Necklace, ""));
    ASSERT_NE(nullptr, body::Hold(world, c, Slots::kHelmet, ItemType::Helmet, ""));
    EXPECT_TRUE(c.IsSlotShown(Slots::kBoots, true));
    // -1 stands for no attachment point: the boots count as shown and yet have no place of their
    // own, unlike the helmet, which goes to the head.
    EXPECT_EQ(-1, c.SlotDisplayPoint(Slots::kBoots, true));
    EXPECT_FALSE(c.IsSlotShown(Slots::kNecklace, true));
    EXPECT_EQ(AttachmentPoints::kHead, c.SlotDisplayPoint(Slots::kHelmet, true));
}

TEST_F(CharacterVisualsTest, WornModelsAreKeptReplacedOrRemovedAndShowTheBodysPose)
{
    body::WriteTaggedBody(world, "BODY/body.sms", {}, Clips({"IDLE", "WALK"}));
    body::WriteTaggedBody(world, "BODY/armor.sms", {}, Clips({"IDLE", "WALK"}));
    body::WriteTaggedBody(world, "BODY/plate.sms", {}, Clips({"IDLE", "WALK"}));
    Character c(world.services);
    Build(c, "BODY/body.sms");

    c.SetArmorModel("BODY/armor.sms");
    // This pointer is compared only while the first armor is still worn. After the change to the
    // plate the model is asked for again, because the old one may no longer exist.
    const ModelInstance* first = c.ArmorModel();
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->IsAnimationPlaying("IDLE"));
    c.SetArmorModel("BODY/armor.sms");
    EXPECT_EQ(first, c.ArmorModel()) << "the same path keeps the same handle";
    c.SetArmorModel("BODY/plate.sms");
    ASSERT_NE(nullptr, c.ArmorModel());
    EXPECT_EQ("BODY/plate.sms", c.ArmorModel()->GetPath());

    // Both files carry a WALK clip, so the worn model can be asked by name whether it plays what
    // the body plays. Animate runs in between, and the check comes after it.
    c.PlayAnimation("WALK", true, 1.0f);
    c.Animate(0.01f);
    EXPECT_TRUE(c.ArmorModel()->IsAnimationPlaying("WALK")) << "the worn model copies the body's pose";
    c.SetArmorModel("");
    EXPECT_EQ(nullptr, c.ArmorModel());

    c.SetBootsModel("BODY/armor.sms");
    c.SetGlovesModel("BODY/plate.sms");
    EXPECT_NE(nullptr, c.BootsModel());
    EXPECT_NE(nullptr, c.GlovesModel());
}

TEST_F(CharacterVisualsTest, BuildingAgainReleasesWhatWasBuilt)
{
    body::WriteTaggedBody(world, "BODY/body.sms", {"HEAD"}, Clips({"IDLE"}));
    body::WriteTaggedBody(world, "BODY/upper.sms", {"CHEST"}, Clips({"IDLE"}));
    world.WriteBox("BODY/head.mdl", {-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f});
    Character c(world.services);
    const auto build = [&]
    { c.BuildVisuals("BODY/body.sms", "BODY/upper.sms", "BODY/head.mdl", "", "", "BODY/collision.mdl", ""); };
    build();
    EXPECT_EQ(2, c.GetTagScanCount()) << "the body's tags and the upper body's";
    // Numbering runs on from one model to the next: the body's HEAD is 0, so the upper body's
    // CHEST is 1.
    EXPECT_EQ(1, c.visuals.attachBones[AttachmentPoints::kChest]);
    const size_t meshes = world.cache.StaticMeshes().Size();
    const size_t skinned = world.cache.SkinnedModels().Size();
    build();
    // The purge comes after the second build. Equal sizes then mean that building again added no
    // entries and lost none that the character still uses.
    world.cache.PurgeAll();
    EXPECT_EQ(meshes, world.cache.StaticMeshes().Size());
    EXPECT_EQ(skinned, world.cache.SkinnedModels().Size());

    c.ReleaseVisuals();
    EXPECT_EQ(nullptr, c.visuals.bodyModel);
    EXPECT_EQ(nullptr, c.UpperBodyModel());
    EXPECT_EQ(nullptr, c.HeadModel());
    EXPECT_EQ(nullptr, c.visuals.bounds);
    EXPECT_EQ(0u, c.visuals.collisionMeshId);
    EXPECT_NE(0u, c.visuals.ringMeshId) << "the ring stays";
}

TEST_F(CharacterVisualsTest, TheLightTintFollowsTheTorchOrEasesToTheFloor)
{
    Character c(world.services);
    c.placement.position = {0.0f, 0.0f, 0.0f};
    struct Case
    {
        const char* what;
        bool drawn;
        bool torch;
        Vec3 light;
        float radius;
        float dt;
        float expected;
    };
    // The lit rows fit 1 - (distance / radius)^2, held at 0 from the radius outwards: 5 of 10
    // gives 1 - 0.25 = 0.75. Height is left out, or the light 5 above would give 0.75 as well. A
    // radius of zero or less gives darkness. Without the torch the tint covers 5 * dt of the gap
    // to its target, at most all of it: 0.3 + 0.7 * 0.5 = 0.65.
    const Case cases[] = {
        {"at the light", true, true, {0, 5, 0}, 10.0f, 0.1f, 1.0f},
        {"half the radius away", true, true, {3, 0, 4}, 10.0f, 0.1f, 0.75f},
        {"at the radius", true, true, {6, 0, 8}, 10.0f, 0.1f, 0.0f},
        {"beyond it", true, true, {60, 0, 80}, 10.0f, 0.1f, 0.0f},
        {"a light of no size", true, true, {0, 0, 0}, 0.0f, 0.1f, 0.0f},
        {"a light of negative size", true, true, {0, 0, 0}, -1.0f, 0.1f, 0.0f},
        {"not drawn", false, true, {0, 0, 0}, 10.0f, 0.1f, 0.3f},
        {"without torch light", true, false, {0, 0, 0}, 10.0f, 0.1f, 0.65f},
        {"without torch light, a long step", true, false, {0, 0, 0}, 10.0f, 1.0f, 1.0f},
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(t.what);
        // Each row starts from the same tint, because UpdateLightTint changes it in place and the
        // easing depends on where it begins.
        c.visuals.tint = {0.3f, 0.3f, 0.3f};
        c.visuals.targetTint = {1.0f, 1.0f, 1.0f};
        c.visuals.drawnThisFrame = t.drawn;
        c.UpdateLightTint(t.torch, t.dt, t.light, t.radius);
        EXPECT_NEAR(t.expected, c.visuals.tint.x, 1e-5f);
        EXPECT_NEAR(t.expected, c.visuals.tint.z, 1e-5f);
    }
    // From dark, half way to the light in a tenth of a second.
    c.visuals.tint = {0.0f, 0.0f, 0.0f};
    // Relies on what the last row left behind: a target of 1 and the mark that the character was
    // drawn. Without that mark the tint would stay at 0.
    c.UpdateLightTint(false, 0.1f, {}, 10.0f);
    EXPECT_FLOAT_EQ(0.5f, c.visuals.tint.y);
}

TEST_F(CharacterVisualsTest, TheTintGoesIntoEveryModelAndHalfOfItIntoHeldItems)
{
    body::WriteTaggedBody(world, "BODY/body.sms", {"RIGHTHAND", "LEFTHAND"}, Clips({"IDLE"}));
    // The tint is read back from materials, so these boxes are written with one, unlike the plain
    // boxes used for collision.
    body::WriteMaterialBox(world, "BODY/head.mdl", {-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f});
    body::WriteMaterialBox(world, "ITEMS/sword.mdl", {-0.1f, 0.0f, -0.1f}, {0.1f, 2.0f, 0.1f});
    body::WriteMaterialBox(world, "ITEMS/club.mdl", {-0.1f, 0.0f, -0.1f}, {0.1f, 2.0f, 0.1f});
    Character c(world.services);
    c.BuildVisuals("BODY/body.sms", "", "BODY/head.mdl", "", "", "BODY/collision.mdl", "");
    const Item* sword = body::Hold(world, c, Slots::kRightHand, ItemType::Sword, "ITEMS/sword.mdl");
    ASSERT_NE(nullptr, sword);
    // The left hand's weapon is put away while fishing, but the tint reaches it all the same.
    const Item* club = body::Hold(world, c, Slots::kLeftHand, ItemType::Club, "ITEMS/club.mdl");
    ASSERT_NE(nullptr, club);
    c.ai.aiState = AiStates::kFishWait;

    // Three different values, so that swapped colour channels would show.
    c.visuals.tint = {0.8f, 0.6f, 0.4f};
    c.ApplyTint();
    const ModelInstance* head = c.HeadModel();
    ASSERT_NE(nullptr, head);
    ASSERT_GT(head->GetMaterialCount(), 0);
    const Material* skin = head->GetMaterialTexture(0);
    EXPECT_FLOAT_EQ(0.8f, skin->deviceMaterial.diffuse.r);
    EXPECT_FLOAT_EQ(0.6f, skin->deviceMaterial.diffuse.g);
    EXPECT_FLOAT_EQ(0.4f, skin->deviceMaterial.diffuse.b);
    for (const Item* item : {sword, club})
    {
        const Material* held = item->model->GetMaterialTexture(0);
        ASSERT_NE(nullptr, held);
        // Held items take half the tint: 0.8 becomes 0.4 in red and 0.4 becomes 0.2 in blue.
        EXPECT_FLOAT_EQ(0.4f, held->deviceMaterial.diffuse.r);
        EXPECT_FLOAT_EQ(0.2f, held->deviceMaterial.diffuse.b);
    }
}

TEST_F(CharacterVisualsTest, TheRingFollowsTheAlignment)
{
    // The three rings reach 1, 2 and 3 units, so the loaded mesh's extent tells which file it came
    // from.
    world.WriteBox("UI/neutralring.mdl", {-1.0f, 0.0f, -1.0f}, {1.0f, 0.1f, 1.0f});
    world.WriteBox("UI/goodring.mdl", {-2.0f, 0.0f, -2.0f}, {2.0f, 0.1f, 2.0f});
    world.WriteBox("UI/evilring.mdl", {-3.0f, 0.0f, -3.0f}, {3.0f, 0.1f, 3.0f});
    Character c(world.services);
    for (const auto& [alignment, size] : std::vector<std::pair<Alignment, float>>{
             {Alignment::Neutral, 1.0f}, {Alignment::Good, 2.0f}, {Alignment::Evil, 3.0f}})
    {
        SCOPED_TRACE(size);
        c.party.alignment = alignment;
        c.LoadAlignmentRing();
        EXPECT_EQ(static_cast<int32_t>(alignment), c.visuals.ringKind);
        const StaticMesh* ring = FromId<StaticMesh>(c.visuals.ringMeshId);
        ASSERT_NE(nullptr, ring);
        EXPECT_FLOAT_EQ(size, ring->boxMax.x);
    }
    c.ReleaseVisuals();
    world.cache.PurgeAll();
    // ReleaseVisuals leaves the current ring in place, so one mesh must survive the purge. A
    // larger count would mean that an earlier ring was still held when the next was loaded.
    EXPECT_EQ(1u, world.cache.StaticMeshes().Size()) << "the old rings went back";
}

TEST_F(CharacterVisualsTest, TheNamePlateIsItsTextOnABackdropAroundIt)
{
    // Every glyph 12 wide, with the interface's spacing.
    BitmapFont font;
    font.glyphWidths.fill(12);
    font.spacing = -4.0f;
    font.extraWidth = 4;
    font.lineHeight = 24.0f;
    Character c(world.services);
    c.identity.mimicName = "Elite Rat";
    c.BuildNameLabel(nullptr, &font);
    ASSERT_NE(nullptr, c.visuals.nameLabel);
    ASSERT_NE(nullptr, c.visuals.nameBackdrop);
    const TextLabel& label = *c.visuals.nameLabel;
    EXPECT_EQ("Elite Rat", label.GetText());
    EXPECT_GT(label.GetTextWidth(), 0.0f);
    // The backdrop is 12 larger than the text in both width and height, so it has to be sized from
    // the measured label.
    EXPECT_FLOAT_EQ(label.GetTextWidth() + 12.0f, c.visuals.nameBackdrop->GetWidth());
    EXPECT_FLOAT_EQ(label.GetTextHeight() + 12.0f, c.visuals.nameBackdrop->GetHeight());
    EXPECT_EQ(kAnchorCentre, c.visuals.nameBackdrop->GetAnchor());
    // Copied as a number because the label reference belongs to the plate that the next
    // BuildNameLabel replaces; it must not be used after that call.
    const float longWidth = label.GetTextWidth();

    c.identity.mimicName = "Rat";
    c.BuildNameLabel(nullptr, &font);
    EXPECT_EQ("Rat", c.visuals.nameLabel->GetText()) << "a second plate replaces the first";
    EXPECT_LT(c.visuals.nameBackdrop->GetWidth(), longWidth + 12.0f);

    EXPECT_FALSE(c.IsSummoned());
    // Being summoned is read from the time left: with none set the answer is no, with 2 seconds it
    // is yes.
    c.effectState.summonTimeLeft = 2.0f;
    EXPECT_TRUE(c.IsSummoned());
}
} // namespace
