/*
 * Takes characters through a CharacterRecord and back: FillRecord copies the state out,
 * ApplyRecord puts it into another character, and the tests compare the two sides. The fixture
 * writes small item and spell tables and hands them to the game services before the tests make
 * their characters, because a record keeps items and spells by name and needs the tables to find
 * them again. Several tests take the record of a plain monster, change the few fields they are
 * about and apply it to a fresh monster. The last two cover the release of cached models and the
 * lookup of visited levels by depth.
 */
#include "characters/Character.h"

#include "app/ByteWriter.h"
#include "characters/CharacterRecord.h"
#include "characters/Monster.h"
#include "characters/Player.h"
#include "characters/Quest.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplate.h"
#include "data/MonsterTemplateSet.h"
#include "data/SpellDatabase.h"
#include "engine/static/StaticMesh.h"
#include "tests/characters/CharacterFixtures.h"
#include "tests/data/RecordingServices.h"
#include "tools/formats/BlockTextWriter.h"
#include "world/level/VisitedLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{
// Gives two records a form that can be compared whole. Quests and effects are held by pointer, and
// since each record has its own copies, comparing the members directly would compare addresses.
std::vector<uint8_t> Bytes(const CharacterRecord& record)
{
    ByteWriter out;
    record.Write(out);
    return out.Take();
}

// A character world with the tables a restored character looks its spells, items and forms up in.
class CharacterSavingTest : public ::testing::Test
{
  protected:
    CharacterSavingTest()
    {
        formats::BlockTextWriter itemFile;
        itemFile.Open("ITEM").Line("TYPE", "SWORD").Line("NAME", "Short Sword").Line("DAMAGE", 2, 5).Close();
        itemFile.Open("ITEM").Line("TYPE", "RING").Line("NAME", "Copper Ring").Close();
        EXPECT_TRUE(itemFile.Save(world.folder.Path() + "ITEMS/items.dat"));
        formats::BlockTextWriter spellFile;
        spellFile.Open("SPELL").Line("NAME", "Spark").Line("SPHERE", "ATTACK").Close();
        spellFile.Open("SPELL").Line("NAME", "Befriend").Line("SPHERE", "CHARM").Close();
        EXPECT_TRUE(spellFile.Save(world.folder.Path() + "SPELLS/spells.dat"));
        // The databases read their files here, so both files have to be saved before this point.
        items = std::make_unique<ItemDatabase>("ITEMS\\items.dat");
        spellTable = std::make_unique<SpellDatabase>(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     "SPELLS\\spells.dat");
        // The services get plain pointers while the fixture keeps the tables, so the tables have
        // to stay alive as long as characters look things up.
        world.services.itemTemplates = items.get();
        world.services.spellTemplates = spellTable.get();
    }

    // The lookup result is dereferenced unchecked, so the name has to be one of the two written to
    // the item file in the constructor.
    std::unique_ptr<Item> MakeItem(const std::string& name) const
    {
        return Item::CreateFromTemplate(world.services, *items->FindByName(name));
    }

    // A monster as a level makes one, and the record filled from it.
    std::unique_ptr<Monster> MakeMonster() const { return std::make_unique<Monster>(world.services, *rat); }
    // The depth in the record comes from the level and not from the character, so a test that
    // cares about it sets level.depth first.
    CharacterRecord RecordOf(const Character& character) const
    {
        CharacterRecord record;
        character.FillRecord(record, level);
        return record;
    }

    CharacterWorld world;
    std::unique_ptr<ItemDatabase> items;
    std::unique_ptr<SpellDatabase> spellTable;
    const MonsterTemplateSet forms{nullptr, "MONSTERS/none.dat"};
    const std::unique_ptr<MonsterTemplate> rat =
        std::make_unique<MonsterTemplate>("", "", "Rat", "", 2, 15.0f, 20.0f, 10.0f, 40.0f, 10.0f, 50.0f,
                                          72.0f, 10, 10, 10, 5, 0, 16, 16, 16, 16);
    RecordingLevel level;
};

// The hero as it stands: identity, statistics, spells, inventory in its list order, effects and quests.
std::unique_ptr<Player> EquippedHero(const GameServices& services)
{
    // The arguments 1 and 2 come back as gender and hairIndex in the record.
    auto hero = std::make_unique<Player>(services, 1, 0, 2);
    hero->identity.name = "Aldric";
    hero->identity.generation = 2;
    hero->identity.difficulty = 3;
    hero->age = 600.0f;
    hero->placement.position = {4.0f, 0.5f, -2.0f};
    hero->placement.world = MatrixRotationY(1.0f);
    hero->stats.level = 7;
    hero->stats.experience = 12345;
    hero->stats.fameRank = 3;
    hero->stats.statistics[5] = 42;
    hero->journey.portalOpen = true;
    hero->journey.portalDepth = 3;
    // The lookup goes through the services, so their spell table has to hold Spark. Slot 0 of the
    // row stays empty, which lets a test tell a filled slot from an empty one.
    hero->spells.spellSlots[0][1] = services.spellTemplates->FindByName("Spark");
    // Taken from the slot, because on loading an active spell counts only if a slot holds it.
    hero->spells.activeSpell = hero->spells.spellSlots[0][1];
    hero->effectState.effects[0].push_back(std::make_unique<ItemEffect>(2, true, 0, 30, 4.0f, 0.0f));
    hero->journey.quests.push_back(std::make_unique<Quest>());
    hero->journey.quests[0]->title = "Mira's Quest";
    hero->journey.masterQuest = std::make_unique<Quest>();
    hero->journey.masterQuest->kind = 6;
    hero->inventory->AddGold(250);
    return hero;
}
} // namespace

TEST_F(CharacterSavingTest, FillRecordCopiesTheCharacter)
{
    const std::unique_ptr<Player> hero = EquippedHero(world.services);
    std::unique_ptr<Item> sword = MakeItem("Short Sword");
    // Kept before PlaceItem, which receives the owning pointer by reference and can take the item
    // out of it.
    const Item* swordItem = sword.get();
    ASSERT_TRUE(hero->inventory->PlaceItem(sword, Slots::kLeftHand, level));
    // Lying in the hand's slot and being equipped are two separate facts, and the record keeps
    // both.
    hero->inventory->MarkEquipped(Slots::kLeftHand);
    std::unique_ptr<Item> ring = MakeItem("Copper Ring");
    ASSERT_TRUE(hero->inventory->PlaceItem(ring, Slots::kFirstBackpack + 3, level));
    // Set before the record is taken, and different from the portal depth of 3, so the two cannot
    // be mistaken for each other.
    level.depth = 4;

    const CharacterRecord r = RecordOf(*hero);
    EXPECT_EQ(1, r.isHero);
    EXPECT_EQ(-1, r.masterIndex);
    EXPECT_EQ(0u, r.gameSeed);
    EXPECT_EQ(4, r.depth);
    EXPECT_EQ("PLAYER", r.templateName);
    EXPECT_EQ("Aldric", r.name);
    EXPECT_EQ("Aldric", r.nameCopy);
    EXPECT_EQ(1, r.gender);
    EXPECT_EQ(2, r.hairIndex);
    EXPECT_EQ(42, r.statistics[5]);
    EXPECT_EQ(250, r.gold);
    EXPECT_EQ(1, r.portalOpen);
    EXPECT_EQ("Spark", r.spellSlotNames[0][1]);
    EXPECT_TRUE(r.spellSlotNames[0][0].empty());
    EXPECT_EQ("Spark", r.activeSpellName);
    // The inventory keeps its newest entry first.
    ASSERT_EQ(2u, r.items.size());
    EXPECT_EQ("Copper Ring", r.items[0].name);
    EXPECT_EQ(Slots::kFirstBackpack + 3, r.items[0].slot);
    EXPECT_EQ(0, r.items[0].equipped);
    EXPECT_EQ("Short Sword", r.items[1].name);
    EXPECT_EQ(Slots::kLeftHand, r.items[1].slot);
    EXPECT_EQ(1, r.items[1].equipped);
    ASSERT_EQ(1u, r.effects[0].size());
    // The record holds a copy of its own, not the hero's object, so either may be destroyed or
    // changed without the other. The quests below follow the same rule.
    EXPECT_NE(hero->effectState.effects[0][0].get(), r.effects[0][0].get());
    ASSERT_EQ(1u, r.quests.size());
    EXPECT_NE(hero->journey.quests[0].get(), r.quests[0].get());
    EXPECT_EQ("Mira's Quest", r.quests[0]->title);
    ASSERT_NE(nullptr, r.masterQuest);
    EXPECT_EQ(3, r.difficulty);
    // Filling a record leaves the hero as it was: the very same sword object is still in its hand.
    EXPECT_EQ(swordItem, hero->inventory->EquippedItem(Slots::kLeftHand));
}

// A hero built anew and given the record is the hero that was saved: its record is the same, byte for byte.
TEST_F(CharacterSavingTest, ApplyRecordGivesBackWhatFillRecordTook)
{
    const std::unique_ptr<Player> saved = EquippedHero(world.services);
    std::unique_ptr<Item> sword = MakeItem("Short Sword");
    ASSERT_TRUE(saved->inventory->PlaceItem(sword, Slots::kLeftHand, level));
    saved->inventory->MarkEquipped(Slots::kLeftHand);
    const CharacterRecord record = RecordOf(*saved);

    // Built with other looks than the saved hero, so a matching record can only come from
    // ApplyRecord.
    Player loaded(world.services, 0, 0, 0);
    loaded.ApplyRecord(nullptr, forms, record, *items);
    // Both records are filled with the same level and so get their depth from it. The depth that
    // was loaded would not show here, which is why savedDepth is checked on its own.
    EXPECT_EQ(Bytes(record), Bytes(RecordOf(loaded)));
    EXPECT_EQ(record.depth, loaded.journey.savedDepth);
    ASSERT_NE(nullptr, loaded.inventory->EquippedItem(Slots::kLeftHand));
    EXPECT_EQ("Short Sword", loaded.inventory->EquippedItem(Slots::kLeftHand)->name);
    // The gold the record brings is no gold gathered: the saved count stands.
    EXPECT_EQ(saved->stats.statistics[kStatisticGoldGathered],
              loaded.stats.statistics[kStatisticGoldGathered]);
    ASSERT_EQ(1u, loaded.journey.quests.size());
    // The loaded hero gets its own copy of the quest and does not depend on the record afterwards.
    EXPECT_NE(record.quests[0].get(), loaded.journey.quests[0].get());
}

TEST_F(CharacterSavingTest, ApplyRecordStatesAndFlags)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Stays unchanged as the common starting point; each case below alters a copy, so no case
    // affects the next.
    const CharacterRecord plain = RecordOf(*MakeMonster());
    {
        SCOPED_TRACE("a pet away in town comes back in town");
        CharacterRecord record(plain);
        // A trip timer above zero is what marks the pet as away. The untouched record, applied to
        // a second monster, leaves it idle.
        record.townTripTimer = 5.0f;
        const std::unique_ptr<Monster> pet = MakeMonster();
        pet->ApplyRecord(nullptr, forms, record, *items);
        EXPECT_EQ(AiStates::kInTown, pet->ai.aiState);
        const std::unique_ptr<Monster> home = MakeMonster();
        home->ApplyRecord(nullptr, forms, plain, *items);
        EXPECT_EQ(AiStates::kIdle, home->ai.aiState);
        EXPECT_TRUE(home->combat.dropsLoot);
    }
    {
        SCOPED_TRACE("a summoned creature drops nothing");
        CharacterRecord record(plain);
        // Time left on a summoning marks the creature as summoned, and that switches its loot off.
        record.summonTimeLeft = 3.0f;
        const std::unique_ptr<Monster> summoned = MakeMonster();
        summoned->ApplyRecord(nullptr, forms, record, *items);
        EXPECT_FALSE(summoned->combat.dropsLoot);
        EXPECT_EQ(3.0f, summoned->effectState.summonTimeLeft);
    }
    // The number counts through the matrix row by row: 5 is row 5 / 4 = 1, column 5 % 4 = 1, and
    // 15 is row 3, column 3. A single bad element, even the last, is enough to reject the whole
    // turn.
    for (const int element : {0, 5, 15})
    {
        SCOPED_TRACE(testing::Message() << "a broken turn in element " << element << " becomes a half turn");
        CharacterRecord record(plain);
        // The turn is sound apart from the one element broken next. Its cosine is about 0.92, so
        // the -1 expected below cannot be left over from it.
        record.world = MatrixRotationY(0.4f);
        record.world.m[element / 4][element % 4] = nan;
        const std::unique_ptr<Monster> monster = MakeMonster();
        monster->ApplyRecord(nullptr, forms, record, *items);
        // A half turn about Y has the cosine -1 in both of these places, and the forward direction
        // then points along negative Z. The tolerance allows for rounding in the sine and cosine.
        EXPECT_NEAR(-1.0f, monster->placement.world.m[0][0], 1e-6f);
        EXPECT_NEAR(-1.0f, monster->placement.world.m[2][2], 1e-6f);
        EXPECT_NEAR(-1.0f, monster->placement.forward.z, 1e-6f);
    }
    {
        SCOPED_TRACE("the stash is a merchant with the merchant's pack");
        CharacterRecord record(plain);
        record.isMerchant = 1;
        record.merchantKind = MerchantKinds::kStash;
        const std::unique_ptr<Monster> stash = MakeMonster();
        stash->ApplyRecord(nullptr, forms, record, *items);
        EXPECT_TRUE(stash->party.isMerchant && stash->party.isStash);
        // The slots in front of the backpack count as well, so the total is their number plus the
        // merchant's cells.
        EXPECT_EQ(kMerchantBackpackCells + Slots::kFirstBackpack, stash->inventory->GetSlotCount());
    }
}

// The UNDEAD resistance follows the family, whatever the record says.
TEST_F(CharacterSavingTest, UndeadResistanceFollowsTheFamily)
{
    struct Case
    {
        const char* family;
        int32_t resistance;
    };
    // The family is matched without regard to case, and an empty one counts as not undead.
    const Case cases[] = {{"UNDEAD", 0}, {"undead", 0}, {"UnDead", 0}, {"BEAST", 100}, {"", 100}};
    CharacterRecord record = RecordOf(*MakeMonster());
    // The last value, 55, is neither 0 nor 100, so a resistance copied from the record would stand
    // out. The 7 before it has to arrive unchanged.
    record.resistances = {1, 2, 3, 4, 5, 6, 7, 55};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.family);
        const std::unique_ptr<Monster> monster = MakeMonster();
        // Set before the record is applied, since the resistance is decided during that call.
        monster->identity.family = test.family;
        monster->ApplyRecord(nullptr, forms, record, *items);
        EXPECT_EQ(test.resistance, monster->stats.resistances[DamageTypes::kUndead]);
        EXPECT_EQ(7, monster->stats.resistances[6]);
    }
}

// Spells come back by name; a name the table lost leaves its slot empty, and the active spell is only one a
// slot holds.
TEST_F(CharacterSavingTest, SpellsComeBackByName)
{
    const SpellTemplate* spark = spellTable->FindByName("Spark");
    const SpellTemplate* befriend = spellTable->FindByName("Befriend");
    struct Case
    {
        const char* active;
        const SpellTemplate* expected;
    };
    // Names are found whatever their case. Forgotten is also written in a slot below, yet it gives
    // no active spell, because without a template that slot stays empty.
    const Case cases[] = {{"SPARK", spark}, {"befriend", befriend}, {"Forgotten", nullptr}, {"", nullptr}};
    CharacterRecord record = RecordOf(*MakeMonster());
    record.spellSlotNames[0][0] = "spark";
    record.spellSlotNames[0][3] = "Forgotten";
    record.spellSlotNames[2][1] = "Befriend";
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.active);
        record.activeSpellName = test.active;
        const std::unique_ptr<Monster> monster = MakeMonster();
        // The record has nothing for this slot, so the spell already there has to be cleared and
        // not kept.
        monster->spells.spellSlots[1][1] = spark;
        monster->ApplyRecord(nullptr, forms, record, *items);
        EXPECT_EQ(spark, monster->spells.spellSlots[0][0]);
        EXPECT_EQ(nullptr, monster->spells.spellSlots[0][3]);
        EXPECT_EQ(nullptr, monster->spells.spellSlots[1][1]);
        EXPECT_EQ(befriend, monster->spells.spellSlots[2][1]);
        EXPECT_EQ(test.expected, monster->spells.activeSpell);
    }
}

// An item whose template is gone is dropped, and so is one that no longer fits its slot.
TEST_F(CharacterSavingTest, ItemsWithoutTemplateOrPlaceAreDropped)
{
    CharacterRecord record = RecordOf(*MakeMonster());
    const auto add = [&](const char* name, int32_t slot, uint8_t equipped)
    {
        ItemRecord& item = record.items.emplace_back();
        item.name = name;
        item.slot = slot;
        item.equipped = equipped;
    };
    // Four entries, two of which survive: the sword and the last ring. The second has a name the
    // item table lacks, and the third a slot number far beyond the inventory.
    add("Short Sword", Slots::kLeftHand, 1);
    add("Lost Blade", Slots::kFirstBackpack, 0);
    add("Copper Ring", 9999, 0);
    add("Copper Ring", Slots::kFirstBackpack + 1, 0);
    const std::unique_ptr<Monster> monster = MakeMonster();
    monster->ApplyRecord(nullptr, forms, record, *items);
    ASSERT_EQ(2u, monster->inventory->Entries().size());
    ASSERT_NE(nullptr, monster->inventory->EquippedItem(Slots::kLeftHand));
    // The dropped item leaves its slot empty; nothing else moves up into it.
    EXPECT_EQ(nullptr, monster->inventory->ItemAt(Slots::kFirstBackpack));
    ASSERT_NE(nullptr, monster->inventory->ItemAt(Slots::kFirstBackpack + 1));
    EXPECT_EQ("Copper Ring", monster->inventory->ItemAt(Slots::kFirstBackpack + 1)->name);
}

TEST_F(CharacterSavingTest, QuestsAreAddedAndTheMasterQuestReplaced)
{
    CharacterRecord record = RecordOf(*MakeMonster());
    record.quests.push_back(std::make_unique<Quest>());
    record.quests[0]->title = "Second";
    const std::unique_ptr<Monster> monster = MakeMonster();
    // The monster starts with a quest and a master quest of its own. This shows the difference:
    // the record's quests go behind those already there, while the master quest is replaced, even
    // by none.
    monster->journey.quests.push_back(std::make_unique<Quest>());
    monster->journey.quests[0]->title = "First";
    monster->journey.masterQuest = std::make_unique<Quest>();
    monster->ApplyRecord(nullptr, forms, record, *items);
    ASSERT_EQ(2u, monster->journey.quests.size());
    EXPECT_EQ("First", monster->journey.quests[0]->title);
    EXPECT_EQ("Second", monster->journey.quests[1]->title);
    EXPECT_EQ(nullptr, monster->journey.masterQuest);

    record.masterQuest = std::make_unique<Quest>();
    record.masterQuest->kind = 6;
    monster->ApplyRecord(nullptr, forms, record, *items);
    ASSERT_NE(nullptr, monster->journey.masterQuest);
    // The master quest is copied too, so the record keeps its own.
    EXPECT_NE(record.masterQuest.get(), monster->journey.masterQuest.get());
    EXPECT_EQ(6u, monster->journey.masterQuest->kind);
}

// The hero is built with a default body, then takes its own from the record: the first body's references
// go back to the cache, and once the hero is gone nothing it loaded is held any more.
TEST_F(CharacterSavingTest, ALoadedHeroTakesItsOwnBodyWithoutLeaking)
{
    // The files have to exist before the hero is made, because its constructor already loads the
    // default body.
    world.WriteHeroModels();
    auto hero = std::make_unique<Player>(world.services, 0, 0, 0);
    ASSERT_NE(0u, hero->visuals.collisionMeshId);
    CharacterRecord record = RecordOf(*hero);
    // Gender and hair differ from those the hero was built with, so applying the record has to
    // change its models.
    record.gender = 1;
    record.hairIndex = 2;
    hero->ApplyRecord(nullptr, forms, record, *items);
    EXPECT_EQ(1, hero->identity.gender);
    ASSERT_NE(nullptr, hero->UpperBodyModel());
    ASSERT_NE(nullptr, hero->HairModel());
    const auto* collision = world.cache.StaticMeshes().FindId(hero->visuals.collisionMeshId);
    ASSERT_NE(nullptr, collision);
    // One reference, that of the current body. Had the first body kept its own to the same mesh,
    // the count would be 2.
    EXPECT_EQ(1, collision->count);

    // The hero has to go before the purge, so that its references are back by then. Empty tables
    // afterwards show that nothing it loaded is still held.
    hero.reset();
    world.cache.PurgeAll();
    EXPECT_EQ(0u, world.cache.StaticMeshes().Size());
    EXPECT_EQ(0u, world.cache.SkinnedModels().Size());
    EXPECT_EQ(0u, world.cache.SkinnedMeshes().Size());
}

TEST(CharacterSnapshotsTest, SnapshotsAreFoundByDepth)
{
    // Empty services are enough, since finding and removing snapshots needs neither tables nor a
    // device.
    const GameServices services;
    Character hero(services);
    // The depths are out of order on purpose of the checks below: a place in the list never equals
    // the depth stored there.
    for (const int32_t depth : {3, 0, 7})
        hero.journey.visitedLevels.push_back(std::make_unique<VisitedLevel>(depth, 4, 4));
    EXPECT_TRUE(hero.HasVisitedLevel(0));
    EXPECT_FALSE(hero.HasVisitedLevel(5));
    EXPECT_EQ(hero.journey.visitedLevels[2].get(), hero.FindVisitedLevel(7));
    EXPECT_EQ(nullptr, hero.FindVisitedLevel(-1));

    // An index before the start, or equal to the size of 3, removes nothing.
    for (const int32_t outside : {-1, 3})
        hero.RemoveVisitedLevelAt(outside);
    ASSERT_EQ(3u, hero.journey.visitedLevels.size());
    // The argument is a place in the list and not a depth. Index 0 takes out depth 3, and depths 0
    // and 7 stay in their order; read as a depth, it would have taken the town's snapshot instead.
    hero.RemoveVisitedLevelAt(0);
    ASSERT_EQ(2u, hero.journey.visitedLevels.size());
    EXPECT_EQ(0, hero.journey.visitedLevels[0]->depth);
    EXPECT_EQ(7, hero.journey.visitedLevels[1]->depth);
    EXPECT_FALSE(hero.HasVisitedLevel(3));
}
