#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "data/SpellDatabase.h"
#include "data/TemplateReading.h"
#include "platform/core/Paths.h"
#include "support/TempFolder.h"
#include "tools/content/Modules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
class TemplateContentTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        content::BuildTemplateContent(tree);
        SetProgramDirectoryForTesting(dir.Path());
    }
    void TearDown() override { SetProgramDirectoryForTesting(""); }

    // A file the readers read whole, without one skipped line.
    template <typename Load> void ExpectClean(Load&& load)
    {
        testing::internal::CaptureStderr();
        load();
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
    }

    TempFolder dir;
    content::ContentTree tree{dir.Path()};
};
} // namespace

TEST_F(TemplateContentTest, WritesTheThreeTables)
{
    EXPECT_TRUE(tree.Ok());
    const std::vector<std::string> expected{"ITEMS/items.dat", "SPELLS/spells.dat", "MONSTERS/monsters.dat"};
    EXPECT_EQ(expected, tree.Names());
}

TEST_F(TemplateContentTest, ItemsForAFirstDescent)
{
    std::unique_ptr<ItemDatabase> db;
    ExpectClean([&db] { db = std::make_unique<ItemDatabase>("ITEMS\\items.dat"); });
    // 14 weapons and 10 armour pieces, 21 of them reaching depth 12; 28 other items.
    EXPECT_EQ(24u + 21u * 2u + 28u, db->all.size());
    for (const auto category :
         {ItemCategory::Gold, ItemCategory::Goods, ItemCategory::Container, ItemCategory::Weapon,
          ItemCategory::Armor, ItemCategory::Jewellery, ItemCategory::Fixture})
        EXPECT_FALSE(db->byCategory[static_cast<int>(category)].empty()) << static_cast<int>(category);
    for (const auto type :
         {ItemType::Potion, ItemType::Scroll, ItemType::Book, ItemType::FishingPole, ItemType::PetFood,
          ItemType::Gold, ItemType::ChestSmall, ItemType::Gem, ItemType::HealFountain, ItemType::ManaFountain,
          ItemType::StaminaFountain, ItemType::WellnessFountain, ItemType::MagicAnvil, ItemType::Shrine,
          ItemType::Statue})
        EXPECT_FALSE(db->byType[static_cast<int>(type)].empty()) << static_cast<int>(type);
    EXPECT_EQ(3u, db->containers.size()); // two chests and a barrel

    const ItemTemplate* sword = db->FindByName("Short Sword");
    ASSERT_NE(nullptr, sword);
    EXPECT_EQ(100, sword->value);
    EXPECT_EQ(3, sword->damageMin);
    EXPECT_EQ(7, sword->damageMax);
    EXPECT_EQ(96, sword->iconWidth);
    EXPECT_EQ(144, sword->iconHeight);
    const ItemTemplate* elite = db->FindByName("Elite Short Sword");
    ASSERT_NE(nullptr, elite);
    EXPECT_EQ(300, elite->value);

    const ItemTemplate* scroll = db->FindBySingleLineName("Spell Scroll of Spark");
    ASSERT_NE(nullptr, scroll);
    EXPECT_EQ("Spell Scroll\nof Spark", scroll->name);
    const ItemTemplate* gold = db->FindByName("GOLD");
    ASSERT_NE(nullptr, gold);
    EXPECT_EQ(static_cast<int32_t>(ItemType::Gold), gold->type);
    // Never a find of the spawn tables: a mimic's loot or a chest's content drawn as gold would be one coin.
    EXPECT_EQ(kRarityNeverRandom, gold->rarity);
    const ItemTemplate* chest = db->FindByName("small chest");
    ASSERT_NE(nullptr, chest);
    EXPECT_FALSE(chest->takeable);
    EXPECT_EQ("ITEMS/chest_small_shut.mdl", chest->openModel);
    // Every travelling merchant and general store stocks it by this name.
    const ItemTemplate* portal = db->FindByName("Town Portal Scroll");
    ASSERT_NE(nullptr, portal);
    EXPECT_EQ(static_cast<int32_t>(ItemType::Scroll), portal->type);
}

TEST_F(TemplateContentTest, SpellsOfEverySphere)
{
    std::unique_ptr<SpellDatabase> db;
    ExpectClean(
        [&db] {
            db = std::make_unique<SpellDatabase>(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 "SPELLS\\spells.dat");
        });
    EXPECT_EQ(10u, db->all.size());
    EXPECT_EQ(4u, db->bySphere[static_cast<int>(SpellSphere::Attack)].size());
    EXPECT_EQ(3u, db->bySphere[static_cast<int>(SpellSphere::Defense)].size());
    EXPECT_EQ(3u, db->bySphere[static_cast<int>(SpellSphere::Charm)].size());
    // Traps poison through the spell of that name; the spell scroll teaches Spark.
    ASSERT_NE(nullptr, db->FindByName("POISON"));
    const SpellTemplate* spark = db->FindByName("spark");
    ASSERT_NE(nullptr, spark);
    EXPECT_EQ(4, spark->mana);
    EXPECT_EQ(1u, spark->payloadEffects.size());
    EXPECT_EQ(1u, spark->payloadSfx.size());
    EXPECT_EQ("A crackling bolt that\nseeks the nearest foe.", spark->description);
    const SpellTemplate* mend = db->FindByName("Mend");
    ASSERT_NE(nullptr, mend);
    EXPECT_TRUE(mend->heals);
    const SpellTemplate* wolf = db->FindByName("Call Wolf");
    ASSERT_NE(nullptr, wolf);
    EXPECT_TRUE(wolf->summons);
}

TEST_F(TemplateContentTest, MonsterFamiliesAcrossTheDepths)
{
    std::unique_ptr<MonsterTemplateSet> set;
    ExpectClean([&set] { set = std::make_unique<MonsterTemplateSet>(nullptr, "MONSTERS\\monsters.dat"); });
    const std::vector<std::string> families{"RAT",   "SPIDER", "SKELETON", "GOBLIN",    "WOLF",
                                            "GOLEM", "WRAITH", "MIMIC",    "TOWNSFOLK", "PET"};
    EXPECT_EQ(families, set->familyNames);
    // Twelve dungeon creatures, of which the two shallow rats and the mimic get no deep copies; the smith,
    // the elder, the eight other town folk and the two pets stay single.
    EXPECT_EQ(12u + 9u * 2u + 12u, set->allTemplates.size());
    int minimum = 1000, maximum = 0;
    for (const MonsterTemplate* monster : set->allTemplates)
    {
        if (monster->alignment != static_cast<int32_t>(Alignment::Evil))
            continue;
        EXPECT_FALSE(monster->unarmedAttacks.empty()) << monster->name;
        minimum = std::min(minimum, monster->minimumDepth);
        maximum = std::max(maximum, monster->minimumDepth);
    }
    EXPECT_EQ(1, minimum);
    EXPECT_LT(40, maximum);

    const MonsterTemplate* rat = set->FindByName("cellar rat");
    ASSERT_NE(nullptr, rat);
    EXPECT_EQ("RAT", rat->family);
    EXPECT_EQ(4, rat->lifeMinimum);
    EXPECT_EQ("BITE", rat->unarmedAttacks[0]->animationName);
    EXPECT_EQ(dir.Path() + "MONSTERS/RAT/", rat->animationPath);
    EXPECT_EQ(nullptr, set->FindByName("Elite Cellar Rat"));
    // The chest that bites sits still under a chest's name until the hero comes within hearing, then runs
    // at him and never flees.
    const MonsterTemplate* mimic = set->FindByName("chest mimic");
    ASSERT_NE(nullptr, mimic);
    EXPECT_EQ("MIMIC", mimic->family);
    EXPECT_EQ("Small Chest", mimic->mimicName);
    EXPECT_EQ(static_cast<int32_t>(Alignment::Evil), mimic->alignment);
    EXPECT_EQ(0.0f, mimic->walkingSpeed);
    EXPECT_LT(0.0f, mimic->runningSpeed);
    EXPECT_EQ(1.0f, mimic->bravery);
    EXPECT_LT(12.0f, mimic->motionRadius);
    const MonsterTemplate* widow = set->FindByName("Legendary Widow Spider");
    ASSERT_NE(nullptr, widow);
    EXPECT_EQ(std::vector<std::string>{"Poison"}, widow->spells);
    const MonsterTemplate* smith = set->FindByName("Smith Harl");
    ASSERT_NE(nullptr, smith);
    EXPECT_EQ(1000, smith->rarity);
    EXPECT_EQ(1u, smith->greetMessages.size());
    // The master quest's giver, whom the hero talks to about retiring too.
    const MonsterTemplate* elder = set->FindByName("Bremen");
    ASSERT_NE(nullptr, elder);
    EXPECT_EQ(static_cast<int32_t>(Alignment::Neutral), elder->alignment);
}
