/*
 * Checks that a character record survives being stored and read back, and that reading refuses
 * values outside the game's ranges. Two writers feed the reader: the record's own Write for round
 * trips, and the tools' WriteSavedCharacter for records with chosen contents. Both go through
 * ReadAll, which also demands that no bytes are left over. Round trips are compared as bytes,
 * which covers whatever Write puts out in one step. The damage table starts from a default saved
 * creature and changes it row by row, so that default has to stay acceptable.
 */
#include "characters/CharacterRecord.h"

#include "app/BinaryReader.h"
#include "app/ByteWriter.h"
#include "tools/formats/SaveGameFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

namespace
{
// Gives the stored form, which the tests use as their measure of equality: two records count as
// the same when their bytes match. A creature's statistics are left out of it, so a difference in
// those goes unseen.
std::vector<uint8_t> Bytes(const CharacterRecord& record)
{
    ByteWriter out;
    record.Write(out);
    return out.Take();
}

// Success needs both a true Read and an empty reader. Bytes left over mean that Read took fewer
// than were written, for instance because a field was added to the writer alone, and such a
// mismatch must not pass as a good read.
bool ReadAll(const std::vector<uint8_t>& bytes, CharacterRecord& record)
{
    ByteReader in(bytes);
    return record.Read(in) && in.Remaining() == 0;
}

// Every field away from its default, and one of everything a record can hold.
CharacterRecord FullRecord()
{
    // The result has to pass Read's own checks for a hero: a head, a hairstyle and level 99, the
    // highest a hero may hold. The two clocks summonTimeLeft and townTripTimer stay untouched,
    // because Read refuses a hero with either of them running.
    CharacterRecord r;
    // Given in capitals because Read turns template names into capitals; "Player" would not come
    // back as it was set.
    r.templateName = "PLAYER";
    r.ownTemplateName = "PLAYER";
    r.isHero = 1;
    // Distinct numbers make a swapped or shifted counter show: slot 15, for example, holds 100 +
    // 15 = 115.
    for (int32_t i = 0; i < kStatisticCount; ++i)
        r.statistics[i] = 100 + i;
    r.age = 3600.5f;
    r.transformTimer = 12.0f;
    r.scale = 1.1f;
    r.bravery = 0.7f;
    r.name = "Aldric";
    r.nameCopy = "Aldric";
    r.generation = 2;
    r.isMerchant = 1;
    r.merchantKind = 14;
    // Below zero is a legal value here, as it is for toHitSaved further down. Read's refusal of
    // negative numbers covers fields such as experience and fame, not these two.
    r.masterIndex = -1;
    r.gameSeed = 0xDEADBEEF;
    r.depth = 6;
    r.isBoss = 1;
    r.gender = 1;
    r.hairIndex = 2;
    r.headIndex = 0;
    r.portalOpen = 1;
    r.portalDepth = 5;
    r.portalPosition = {1.0f, 2.0f, 3.0f};
    r.position = {-4.0f, 0.5f, 9.0f};
    r.world = MatrixRotationY(0.3f);
    // Negative zero equals zero in a float comparison but differs in its sign bit, so a comparison
    // of bytes notices when the sign is lost.
    r.world.m[3][0] = -0.0f;
    r.level = 99;
    r.experience = 24137891;
    r.fame = 100000;
    r.fameRank = 20;
    r.life = 181.5f;
    r.maxLife = 190;
    r.stamina = 40.25f;
    r.maxStamina = 60;
    r.mana = 12.0f;
    r.maxMana = 30;
    r.toHit = 55;
    r.toHitSaved = -3;
    r.armor = 21;
    r.armorSaved = 4;
    r.experienceValue = 900;
    r.fameValue = 30;
    r.statPoints = 5;
    r.skillPoints = 8;
    r.resistances = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int32_t i = 0; i < kSkillCount; ++i)
        r.skills[i] = i * 3;
    // With two slots filled out of the grid, a test can see a name return to its own slot and an
    // untouched one, [1][0], stay empty.
    r.spellSlotNames[0][0] = "Spark";
    r.spellSlotNames[2][5] = "Charm";
    r.activeSpellName = "Charm";
    r.strength = 30;
    r.strengthSaved = 1;
    r.dexterity = 25;
    r.dexteritySaved = 2;
    r.vitality = 40;
    r.vitalitySaved = 3;
    r.magic = 15;
    r.magicSaved = 4;
    r.walkSpeed = 13.0f;
    r.runSpeed = 22.0f;
    r.gold = -2;
    // This reference has to be finished with before the next emplace_back, which may move the
    // items and leave it dangling.
    ItemRecord& sword = r.items.emplace_back();
    sword.name = "Short Sword";
    sword.slot = 2;
    sword.equipped = 1;
    r.items.emplace_back().name = "Health Potion";
    // The third argument is the effect's activation and matches the list it goes into, 0 for
    // effects[0] and 1 for effects[1]. The lists own their effects through unique_ptr, so copying
    // a record has to clone them.
    r.effects[0].push_back(std::make_unique<ItemEffect>(3, true, 0, 60, 2.0f, 0.0f));
    r.effects[1].push_back(std::make_unique<ItemEffect>(40, false, 1, -900, -5.0f, 0.0f));
    r.quests.push_back(std::make_unique<Quest>());
    r.quests[0]->title = "Mira's Quest";
    // An owned item inside an owned quest: a copy has to follow two pointers to reach the name.
    r.quests[0]->rewardItem = std::make_unique<ItemRecord>();
    r.quests[0]->rewardItem->name = "Ring";
    r.masterQuest = std::make_unique<Quest>();
    r.masterQuest->kind = 6;
    r.difficulty = 3;
    return r;
}

// Sets the three fields that Read wants in agreement: a flag without a head, a head without the
// flag and a hero without hair are all refused. Call it before a case's own change, since it
// overwrites headIndex and hairIndex; called afterwards it would turn a hairIndex of -1 back into
// 0 and undo the damage.
void MakeHero(formats::SavedCharacter& c)
{
    c.isHero = 1;
    c.headIndex = 0;
    c.hairIndex = 0;
}
} // namespace

TEST(CharacterRecordTest, EmptyRecordsHaveTheirSmallestStoredSize)
{
    CharacterRecord monster;
    EXPECT_EQ(kCharacterRecordBytes, Bytes(monster).size());
    // A monster's statistics are not stored.
    monster.statistics[3] = 9;
    EXPECT_EQ(kCharacterRecordBytes, Bytes(monster).size());
    // An empty hero takes more bytes than an empty creature, because a hero's statistics are
    // stored.
    CharacterRecord hero;
    hero.isHero = 1;
    EXPECT_EQ(kHeroRecordBytes, Bytes(hero).size());
    // The literal pins the stored layout. A field added to both Write and the constant would still
    // satisfy the line above, but not this one.
    EXPECT_EQ(494u, kHeroRecordBytes);
}

// Write, read and write again give the same bytes; the copy of a record is deep and outlives its source.
TEST(CharacterRecordTest, StoredFormAndCopiesKeepEverything)
{
    // A summoned follower on its way to town keeps its two clocks and its level past the hero's.
    CharacterRecord follower = FullRecord();
    // Read refuses a creature that has a head or hair, so clearing the flag means clearing both
    // indices too. As a creature it may then have its clocks running and a level past 99.
    follower.isHero = 0;
    follower.headIndex = -1;
    follower.hairIndex = -1;
    follower.summonTimeLeft = 0.25f;
    follower.townTripTimer = 4.0f;
    follower.level = kHighestCreatureLevel;
    CharacterRecord followerBack;
    ASSERT_TRUE(ReadAll(Bytes(follower), followerBack));
    EXPECT_EQ(Bytes(follower), Bytes(followerBack));
    EXPECT_EQ(0.25f, followerBack.summonTimeLeft);
    EXPECT_EQ(4.0f, followerBack.townTripTimer);

    // Held by pointer so that the source can be destroyed while its copy is still in use.
    auto source = std::make_unique<CharacterRecord>(FullRecord());
    const std::vector<uint8_t> bytes = Bytes(*source);
    CharacterRecord back;
    ASSERT_TRUE(ReadAll(bytes, back));
    EXPECT_EQ(bytes, Bytes(back));

    const CharacterRecord copy(*source);
    EXPECT_NE(source->effects[0][0].get(), copy.effects[0][0].get());
    EXPECT_NE(source->quests[0].get(), copy.quests[0].get());
    // Destroyed before the copy is written out, so that a pointer still leading into the source
    // would be followed after its target is gone.
    source.reset();
    EXPECT_EQ(bytes, Bytes(copy));

    // Matching bytes cannot reveal a field that both Write and Read leave out, so a sample of
    // values is compared with what FullRecord set.
    EXPECT_EQ(0xDEADBEEF, back.gameSeed);
    EXPECT_EQ(115, back.statistics[15]);
    EXPECT_EQ("Charm", back.spellSlotNames[2][5]);
    EXPECT_TRUE(back.spellSlotNames[1][0].empty());
    // ASSERT ends the test on a wrong size, since the lines below index the list and would read
    // past its end.
    ASSERT_EQ(2u, back.items.size());
    EXPECT_EQ("Health Potion", back.items[1].name);
    EXPECT_EQ(1, back.items[0].equipped);
    ASSERT_EQ(1u, back.effects[1].size());
    EXPECT_EQ(-5.0f, back.effects[1][0]->value);
    ASSERT_EQ(1u, back.quests.size());
    EXPECT_EQ("Ring", back.quests[0]->rewardItem->name);
    ASSERT_NE(nullptr, back.masterQuest);
    EXPECT_EQ(6u, back.masterQuest->kind);
    // One matrix went through the stored form and the other through the copy constructor; both
    // have to agree to the last bit.
    EXPECT_EQ(0, std::memcmp(&back.world, &copy.world, sizeof(Matrix)));
}

TEST(CharacterRecordTest, ReadUpperCasesTemplatesAndSkipsAMonstersStatistics)
{
    formats::SavedCharacter rat;
    rat.templateName = "Giant Rat";
    rat.ownTemplateName = "giant rat";
    rat.statistics[0] = 55;
    CharacterRecord record;
    // Set by hand so that the 0 checked below shows Read left the slot alone. The 55 in the saved
    // rat does not reach the bytes.
    record.statistics[0] = 0;
    const std::vector<uint8_t> bytes = formats::RecordBytes(rat, formats::WriteSavedCharacter);
    // Both names have nine characters at one byte each, so 9 + 9 = 18 bytes join the size of an
    // empty record.
    ASSERT_EQ(kCharacterRecordBytes + 18, bytes.size());
    ASSERT_TRUE(ReadAll(bytes, record));
    EXPECT_EQ("GIANT RAT", record.templateName);
    EXPECT_EQ("GIANT RAT", record.ownTemplateName);
    EXPECT_EQ(0, record.isHero);
    EXPECT_EQ(0, record.statistics[0]);
    EXPECT_TRUE(record.activeSpellName.empty());
}

// One change away from a good record: what is refused and what is taken. A record holds what the game makes
// and nothing else.
TEST(CharacterRecordTest, ReadRefusesADamagedRecord)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // One row of the table. Its change has to reach the bytes: rows on statistics make a hero
    // first, because a creature's are not stored and the damage would be gone before Read could
    // see it.
    struct Case
    {
        const char* what;
        std::function<void(formats::SavedCharacter&)> change;
        // What ReadAll should return; true also requires that the whole record was consumed.
        bool accepted;
    };
    // Many limits have a row on either side: a hero at 99 and 100, fame rank at 20 and 21, a place
    // in the matrix at -1.0e6 and 1.0001e6. Cells 12 and 14 of world carry a place and may grow
    // that large, while 101 in cell 5 is refused. NaN in that same cell is taken, so the matrix
    // limit has to be a test that NaN does not trip, such as "greater than the limit". The
    // hairstyle limit depends on gender: 18 is taken for gender 1, while 13 is refused with the
    // default gender.
    const Case cases[] = {
        {"as written", [](formats::SavedCharacter&) {}, true},
        {"level 0", [](formats::SavedCharacter& c) { c.level = 0; }, false},
        {"level 99", [](formats::SavedCharacter& c) { c.level = 99; }, true},
        // The game raises creatures past 99: difficulty 3 at depth 49 gives 101, and the master quest's boss
        // at the deepest depth stands highest of all.
        {"a creature of level 101", [](formats::SavedCharacter& c) { c.level = 101; }, true},
        {"the deepest boss's level",
         [](formats::SavedCharacter& c) { c.level = kHighestCreatureLevel, c.depth = kDeepestDepth; }, true},
        {"a level past it", [](formats::SavedCharacter& c) { c.level = kHighestCreatureLevel + 1; }, false},
        {"the hero at 99", [](formats::SavedCharacter& c) { MakeHero(c), c.level = 99; }, true},
        {"the hero past 99", [](formats::SavedCharacter& c) { MakeHero(c), c.level = 100; }, false},
        {"depth INT_MAX", [](formats::SavedCharacter& c) { c.depth = INT32_MAX; }, false},
        {"depth -1", [](formats::SavedCharacter& c) { c.depth = -1; }, false},
        {"portal depth past the deepest",
         [](formats::SavedCharacter& c) { c.portalDepth = kDeepestDepth + 1; }, false},
        {"the last face and hairstyle of a heroine",
         [](formats::SavedCharacter& c) { MakeHero(c), c.gender = 1, c.headIndex = 7, c.hairIndex = 18; },
         true},
        {"a hero's hairstyle a heroine has",
         [](formats::SavedCharacter& c) { MakeHero(c), c.hairIndex = 13; }, false},
        {"head INT_MAX", [](formats::SavedCharacter& c) { MakeHero(c), c.headIndex = INT32_MAX; }, false},
        {"a hero without hair", [](formats::SavedCharacter& c) { MakeHero(c), c.hairIndex = -1; }, false},
        {"a creature with hair", [](formats::SavedCharacter& c) { c.hairIndex = 0; }, false},
        {"gender 2", [](formats::SavedCharacter& c) { c.gender = 2; }, false},
        {"a summoned hero", [](formats::SavedCharacter& c) { MakeHero(c), c.summonTimeLeft = 0.5f; }, false},
        {"a summoned creature", [](formats::SavedCharacter& c) { c.summonTimeLeft = 30.0f; }, true},
        {"a hero away in town", [](formats::SavedCharacter& c) { MakeHero(c), c.townTripTimer = 5.0f; },
         false},
        {"the longest trip",
         [](formats::SavedCharacter& c) { c.townTripTimer = Character::kLongestTownTrip; }, true},
        {"a trip past it", [](formats::SavedCharacter& c) { c.townTripTimer = 121.0f; }, false},
        {"a champion's growth twice over",
         [](formats::SavedCharacter& c) { c.scale = kLargestCreatureScale + 2.0f * kChampionScaleGrowth; },
         true},
        {"scale 3e38", [](formats::SavedCharacter& c) { c.scale = 3e38f; }, false},
        {"scale 0", [](formats::SavedCharacter& c) { c.scale = 0.0f; }, false},
        {"the fastest pace", [](formats::SavedCharacter& c) { c.runSpeed = kFastestCreatureSpeed; }, true},
        {"walk speed 3e38", [](formats::SavedCharacter& c) { c.walkSpeed = 3e38f; }, false},
        {"walk speed -1", [](formats::SavedCharacter& c) { c.walkSpeed = -1.0f; }, false},
        {"a place beyond any level", [](formats::SavedCharacter& c) { c.position.x = 2e6f; }, false},
        {"a portal beyond any level", [](formats::SavedCharacter& c) { c.portalPosition.z = -2e6f; }, false},
        {"a turn grown past any place", [](formats::SavedCharacter& c) { c.world[0] = 3e38f; }, false},
        {"a turn larger than any body", [](formats::SavedCharacter& c) { c.world[5] = 101.0f; }, false},
        {"a turn carrying the farthest place", [](formats::SavedCharacter& c) { c.world[12] = -1.0e6f; },
         true},
        {"a turn carrying a place beyond it", [](formats::SavedCharacter& c) { c.world[14] = 1.0001e6f; },
         false},
        {"experience -1", [](formats::SavedCharacter& c) { c.experience = -1; }, false},
        {"fame -1", [](formats::SavedCharacter& c) { c.fame = -1; }, false},
        {"stat points -1", [](formats::SavedCharacter& c) { c.combat[6] = -1; }, false},
        {"age -1", [](formats::SavedCharacter& c) { c.age = -1.0f; }, false},
        {"a retired hero", [](formats::SavedCharacter& c) { MakeHero(c), c.generation = -1; }, true},
        {"generation -2", [](formats::SavedCharacter& c) { c.generation = -2; }, false},
        {"a counter below 0", [](formats::SavedCharacter& c) { MakeHero(c), c.statistics[6] = -1; }, false},
        {"the deepest depth counted",
         [](formats::SavedCharacter& c) { MakeHero(c), c.statistics[4] = kDeepestDepth; }, true},
        {"a depth counted past it",
         [](formats::SavedCharacter& c) { MakeHero(c), c.statistics[4] = kDeepestDepth + 1; }, false},
        {"vitality INT_MAX, as a sum held at the top of its range",
         [](formats::SavedCharacter& c) { c.attributes[4] = INT32_MAX; }, true},
        {"fame rank 0", [](formats::SavedCharacter& c) { c.fameRank = 0; }, false},
        {"fame rank 20", [](formats::SavedCharacter& c) { c.fameRank = 20; }, true},
        {"fame rank 21", [](formats::SavedCharacter& c) { c.fameRank = 21; }, false},
        {"merchant kind 14", [](formats::SavedCharacter& c) { c.merchantKind = 14; }, true},
        {"merchant kind 15", [](formats::SavedCharacter& c) { c.merchantKind = 15; }, false},
        {"merchant kind -1", [](formats::SavedCharacter& c) { c.merchantKind = -1; }, false},
        {"difficulty 3", [](formats::SavedCharacter& c) { c.difficulty = 3; }, true},
        {"difficulty 4", [](formats::SavedCharacter& c) { c.difficulty = 4; }, false},
        {"hero flag without a head", [](formats::SavedCharacter& c) { c.isHero = 1; }, false},
        {"head without the hero flag", [](formats::SavedCharacter& c) { c.headIndex = 0; }, false},
        {"hero", [](formats::SavedCharacter& c) { c.isHero = 1, c.headIndex = 0, c.hairIndex = 0; }, true},
        {"NaN in the world matrix", [&](formats::SavedCharacter& c) { c.world[5] = nan; }, true},
        {"NaN in the position", [&](formats::SavedCharacter& c) { c.position.z = nan; }, false},
        {"infinite portal point", [&](formats::SavedCharacter& c) { c.portalPosition.x = infinity; }, false},
        {"infinite life", [&](formats::SavedCharacter& c) { c.life = -infinity; }, false},
        {"NaN stamina", [&](formats::SavedCharacter& c) { c.stamina = nan; }, false},
        {"NaN mana", [&](formats::SavedCharacter& c) { c.mana = nan; }, false},
        {"NaN age", [&](formats::SavedCharacter& c) { c.age = nan; }, false},
        {"NaN town trip timer", [&](formats::SavedCharacter& c) { c.townTripTimer = nan; }, false},
        {"NaN transform timer", [&](formats::SavedCharacter& c) { c.transformTimer = nan; }, false},
        {"NaN summon time", [&](formats::SavedCharacter& c) { c.summonTimeLeft = nan; }, false},
        {"infinite scale", [&](formats::SavedCharacter& c) { c.scale = infinity; }, false},
        {"NaN bravery", [&](formats::SavedCharacter& c) { c.bravery = nan; }, false},
        {"NaN run speed", [&](formats::SavedCharacter& c) { c.runSpeed = nan; }, false},
        {"effect activation 7",
         [](formats::SavedCharacter& c)
         {
             // The entry has to exist before its activation can be spoiled. Read must look at the
             // values inside an effect, not just at the length of its list.
             c.usageEffects.emplace_back();
             c.usageEffects[0].activation = 7;
         },
         false},
        {"item grade 9", [](formats::SavedCharacter& c) { c.items.emplace_back().grade = 9; }, false},
        {"master quest with a damaged item",
         [&](formats::SavedCharacter& c)
         {
             // The damage sits two levels down, in the reward item of the quest, and the whole
             // record is still refused. A failed item therefore has to be reported up through the
             // quest to the record.
             c.masterQuest.emplace();
             c.masterQuest->rewardItem.emplace().position.x = nan;
         },
         false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // A new character and a new record for each row: changes do not add up, and whatever a
        // refused Read leaves behind stays out of the next row.
        formats::SavedCharacter character;
        test.change(character);
        CharacterRecord record;
        // EXPECT lets the loop go on after a wrong row, and the trace names the row that failed.
        EXPECT_EQ(test.accepted,
                  ReadAll(formats::RecordBytes(character, formats::WriteSavedCharacter), record));
    }

    // Lists longer than what is left, at their offsets in an empty record: effects at 410, items at 418,
    // quests at 422.
    const std::vector<uint8_t> good =
        formats::RecordBytes(formats::SavedCharacter(), formats::WriteSavedCharacter);
    // Four counts of four bytes each, the first two for the two effect lists. The positions suit
    // this default creature; text in a string stored ahead of a count would push it back.
    for (const std::size_t offset : {410u, 414u, 418u, 422u})
    {
        SCOPED_TRACE(offset);
        std::vector<uint8_t> bytes = good;
        // Low byte first, FF FF FF 7F is 0x7FFFFFFF = 2147483647, the largest int32_t. It is
        // positive, so a check for negative counts would let it by; the count has to be weighed
        // against the bytes left.
        bytes[offset] = 0xFF;
        bytes[offset + 1] = 0xFF;
        bytes[offset + 2] = 0xFF;
        bytes[offset + 3] = 0x7F;
        CharacterRecord record;
        EXPECT_FALSE(ReadAll(bytes, record));
    }
}
