/*
 * Follows a town portal from its opening in the dungeon to its counterpart in town. OpenTownPortal
 * stores the open flag, depth and position in the hero's journey and counts the use; SpawnPortal
 * later reads that journey to place the portal in a level just entered. A level gets one when the
 * portal is open and the level is the town or the depth where it was opened.
 */
#include "characters/Character.h"

#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "engine/scene/BoundingBox.h"
#include "tests/characters/MagicFixtures.h"

#include <gtest/gtest.h>

namespace
{
// Index of the hero's statistic that counts opened portals.
constexpr int32_t kPortalsUsed = 13;

// The portal object at its place, with its box, loop sound and the two visuals of its opening.
void ExpectPortal(const MagicWorld& m, const std::string& name, ItemType type, const Vec3& at)
{
    const std::vector<Item*> items = m.Items();
    // The portal must be the sole item, so this check suits levels that hold nothing else. A
    // failed ASSERT leaves this function but not the calling test, which runs on.
    ASSERT_EQ(1u, items.size());
    const Item& portal = *items[0];
    EXPECT_EQ(name, portal.fullName);
    EXPECT_EQ(static_cast<int32_t>(type), portal.type);
    EXPECT_FLOAT_EQ(at.x, portal.position.x);
    EXPECT_FLOAT_EQ(at.z, portal.position.z);
    ASSERT_NE(nullptr, portal.box);
    EXPECT_EQ(Vec3(-4, 0, -4), portal.box->localMinimum);
    EXPECT_EQ(Vec3(4, 6, 4), portal.box->localMaximum);
    EXPECT_EQ("SOUNDS\\SPELLS\\portalloop.wav", portal.ambientSound);
    const std::vector<const SpellInstance*> visuals = m.Instances();
    ASSERT_EQ(2u, visuals.size());
    // The visuals are compared by place in the list, so the order in which they are created
    // matters here.
    EXPECT_EQ("SPELLS\\EFFECTS\\DISPEL\\dispel.mdl", visuals[0]->modelPath);
    EXPECT_EQ("SPELLS\\EFFECTS\\PORTAL\\portal.ams", visuals[1]->modelPath);
    for (const SpellInstance* visual : visuals)
    {
        EXPECT_EQ(static_cast<int32_t>(SfxMotion::StationaryPortal), visual->motionKind);
        // The visuals belong to the spot and not to a character, so they carry neither caster nor
        // target.
        EXPECT_EQ(nullptr, visual->caster);
        EXPECT_EQ(nullptr, visual->target);
    }
}

TEST(CharacterPortalTest, NothingOpensInTown)
{
    MagicWorld m;
    auto town = test_level::Town(m.world.services, m.world.folder.Path(), {-50, 0, -50}, {50, 0, 50});
    Provoked hero(m.world.services);
    hero.identity.headIndex = 0;
    hero.OpenTownPortal(*town);
    EXPECT_FALSE(hero.journey.portalOpen);
    // A refused opening is not counted as a use.
    EXPECT_EQ(0, hero.stats.statistics[kPortalsUsed]);
    EXPECT_TRUE(town->contents.items.IsEmpty());
    EXPECT_TRUE(town->contents.spellInstances.IsEmpty());
}

// Opened at depth 7, the portal stands there near the hero and in the town at its entry point; the stairs to
// another depth find none.
TEST(CharacterPortalTest, OpenedAtDepthSevenStandsThereAndInTown)
{
    MagicWorld depth7(7);
    Provoked& hero = depth7.AddCaster(Alignment::Good, {28, 0, -24}, true);
    hero.OpenTownPortal(*depth7.level);
    EXPECT_TRUE(hero.journey.portalOpen);
    EXPECT_EQ(7, hero.journey.portalDepth);
    EXPECT_EQ(1, hero.stats.statistics[kPortalsUsed]);
    const float distance = HorizontalDistance(hero.journey.portalPosition, hero.placement.position);
    // The portal stands close to the hero but not on top of him, between 4 and 12 away.
    EXPECT_GE(distance, 4.0f);
    EXPECT_LE(distance, 12.0f);
    ExpectPortal(depth7, "Return To Town", ItemType::TownPortal, hero.journey.portalPosition);
    // Opened again, it is counted again and stands near where the hero is now.
    hero.placement.position = {14, 0, -36};
    hero.OpenTownPortal(*depth7.level);
    EXPECT_EQ(2, hero.stats.statistics[kPortalsUsed]);
    EXPECT_LE(HorizontalDistance(hero.journey.portalPosition, hero.placement.position), 12.0f);
    ASSERT_NE(nullptr, depth7.level->contents.items.Head());
    // The item at the head of the list is compared, so the portal opened last must stand first.
    EXPECT_EQ(hero.journey.portalPosition.x, depth7.level->contents.items.Head()->element->position.x);

    MagicWorld town;
    // The uneven bounds put the middle of the town at (10, 10), where the portal is expected; one
    // placed at the origin would be noticed.
    town.level = test_level::Town(town.world.services, town.world.folder.Path(), {-50, 0, -30}, {70, 0, 50});
    hero.SpawnPortal(*town.level);
    ExpectPortal(town, "Return To Dungeon Level 7", ItemType::DungeonPortal, {10, 0, 10});

    MagicWorld depth3(3);
    // Depth 3 is neither the town nor the stored depth 7, so nothing is placed, neither item nor
    // visual.
    hero.SpawnPortal(*depth3.level);
    EXPECT_TRUE(depth3.level->contents.items.IsEmpty());
    EXPECT_TRUE(depth3.level->contents.spellInstances.IsEmpty());

    // A closed portal is placed nowhere.
    hero.journey.portalOpen = false;
    // Same depth as the stored one, so the closed flag alone can keep the portal away.
    MagicWorld again(7);
    hero.SpawnPortal(*again.level);
    EXPECT_TRUE(again.level->contents.items.IsEmpty());
}
} // namespace
