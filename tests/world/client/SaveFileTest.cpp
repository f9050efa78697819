/*
 * Builds one saved game twice, as the format writer's structs and as the game's records, and holds
 * the game's encoder, decoder, save list reader and file functions to it. SecondFile and
 * SecondGame must stay equal field for field, because one test compares the bytes they give. The
 * tests after that comparison start from a fresh copy, then cut it, change it or write it to disk,
 * and check whether it is taken or refused. The file tests also check that a failed write or a
 * refused read leaves the bytes on disk as they were. The mutation test draws from the game's own
 * seeded generator, so the order of its draws is part of the test.
 */
#include "world/client/SaveFile.h"

#include "app/BinaryReader.h"
#include "app/ByteWriter.h"
#include "characters/Player.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "support/TempFolder.h"
#include "tools/formats/SaveGameFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

namespace
{
// The second golden file, once as the format writer's plain structs and once as the game's records: a hero
// with a sword and a quest, its pet, and one snapshot holding a leader and its minion, a gold pile and a
// chest of three items, the second a socketed sword with its gem.
formats::SavedItem FileItem(const std::string& name, int32_t slot = 0, int32_t grade = 0)
{
    formats::SavedItem item;
    item.name = name;
    item.fullName = name;
    item.slot = slot;
    item.grade = grade;
    // The slot doubles as the x coordinate, so items in different slots differ in position too:
    // slot 2 gives {2, 0, 2.5}, slot 0 gives {0, 0, 2.5}.
    item.position = {slot * 1.0f, 0.0f, 2.5f};
    return item;
}

// Must give the values FileItem gives for the same arguments. The orientation is set here while
// FileItem leaves it to its struct's default, so that default has to encode as the identity matrix
// for the bytes to agree.
ItemRecord GameItem(const std::string& name, int32_t slot = 0, int32_t grade = 0)
{
    ItemRecord item;
    item.name = name;
    item.fullName = name;
    item.slot = slot;
    item.grade = grade;
    item.position = {slot * 1.0f, 0.0f, 2.5f};
    item.orientation = MatrixIdentity();
    return item;
}

formats::SavedCharacter FileCharacter(const std::string& templateName, const std::string& name, int32_t level)
{
    formats::SavedCharacter c;
    c.templateName = templateName;
    c.ownTemplateName = templateName;
    c.name = name;
    c.nameCopy = name;
    c.level = level;
    // Life and its maximum both follow from the level, so the character is unhurt: level 5 gives
    // 50.0f and 50.
    c.life = 10.0f * level;
    c.maxLife = 10 * level;
    c.depth = 2;
    c.resistances[7] = 100;
    c.walkSpeed = 15.0f;
    c.runSpeed = 20.0f;
    return c;
}

std::unique_ptr<CharacterRecord> GameCharacter(const std::string& templateName, const std::string& name,
                                               int32_t level)
{
    auto c = std::make_unique<CharacterRecord>();
    c->templateName = templateName;
    c->ownTemplateName = templateName;
    c->name = name;
    c->nameCopy = name;
    c->level = level;
    c->life = 10.0f * level;
    c->maxLife = 10 * level;
    c->depth = 2;
    c->resistances[7] = 100;
    c->walkSpeed = 15.0f;
    c->runSpeed = 20.0f;
    // From here on come fields FileCharacter leaves at the format struct's defaults. A changed
    // default on either side shows up as a byte difference in the golden comparison. A masterIndex
    // of -1 means no master, since 0 already names the first monster of a snapshot.
    c->difficulty = 1;
    c->scale = 1.0f;
    c->bravery = 1.0f;
    c->masterIndex = -1;
    c->headIndex = -1;
    c->hairIndex = -1;
    c->fameRank = 1;
    c->world = MatrixIdentity();
    return c;
}

// Returned by value, so a test may damage its copy without touching another's. A value changed
// here needs the same change in SecondGame.
formats::SaveGameFile SecondFile()
{
    formats::SaveGameFile file;
    file.mapShown = 1;
    file.mapZoom = 3;
    file.alwaysRun = 1;
    file.quickSlots[2] = "Spark";
    file.tipsShown[11] = 1;
    file.hero = FileCharacter("PLAYER", "Aldric", 5);
    file.hero.isHero = 1;
    // The head index goes with isHero: the cases below that turn isHero on or off change both
    // together.
    file.hero.headIndex = 0;
    file.hero.hairIndex = 1;
    file.hero.statistics[2] = 250;
    file.hero.gameSeed = 20021;
    file.hero.spellSlots[0] = "Spark";
    file.hero.activeSpell = "Spark";
    file.hero.gold = 250;
    file.hero.items = {FileItem("Short Sword", 2)};
    file.hero.items[0].equipped = 1;
    // Counterpart of the ItemEffect in SecondGame, where the 4.0f is a constructor argument and
    // the effect sits in the list effects[0].
    file.hero.passiveEffects.emplace_back().values[0] = 4.0f;
    file.hero.quests.emplace_back().texts[0] = "Mira's Quest";
    file.followers = {FileCharacter("TERRIER", "Rex", 3)};

    formats::SavedSnapshot& level = file.snapshots.emplace_back();
    level.depth = 2;
    level.width = 8;
    level.height = 8;
    level.timeStamp = 120.0f;
    // One entry for each of the 8 * 8 cells. The indexes marked next count through the whole grid:
    // with 8 to a line, 9 and 10 lie on one line and 17 to 19 on the next.
    level.cells.assign(64, 0);
    for (const int cell : {9, 10, 17, 18, 19})
        level.cells[cell] = 1;
    level.monsters = {FileCharacter("ORC CHIEF", "Gorth", 6), FileCharacter("ORC", "", 4)};
    level.monsters[0].isBoss = 1;
    // An index into this snapshot's own monster list, so the order of the two monsters matters: 0
    // is the chief.
    level.monsters[1].masterIndex = 0;
    formats::SavedItem gold = FileItem("Gold");
    gold.value = 57;
    formats::SavedItem chest = FileItem("Small Chest");
    chest.unopened = 1;
    formats::SavedItem sword = FileItem("Short Sword", 0, 2);
    sword.sockets = 1;
    sword.contents = {FileItem("Rough Garnet")};
    // The braces copy the sword, so its socket and gem have to be in place before this line. The
    // same holds for the gold and the chest in the next one.
    chest.contents = {FileItem("Health Potion"), sword, FileItem("Copper Ring")};
    level.items = {gold, chest};
    return file;
}

// Builds the records in the same order as SecondFile, since the order of items, monsters and
// contents decides the order of the bytes.
SaveGameRecord SecondGame()
{
    SaveGameRecord game;
    game.switches.mapShown = 1;
    game.switches.mapZoom = 3;
    game.switches.alwaysRun = 1;
    game.switches.quickSlots[2] = "Spark";
    game.switches.tipsShown[11] = 1;
    game.hero = *GameCharacter("PLAYER", "Aldric", 5);
    game.hero.isHero = 1;
    game.hero.headIndex = 0;
    game.hero.hairIndex = 1;
    game.hero.statistics[2] = 250;
    game.hero.gameSeed = 20021;
    game.hero.spellSlotNames[0][0] = "Spark";
    game.hero.activeSpellName = "Spark";
    game.hero.gold = 250;
    game.hero.items.push_back(GameItem("Short Sword", 2));
    game.hero.items[0].equipped = 1;
    game.hero.effects[0].push_back(std::make_unique<ItemEffect>(0, true, 0, 0, 4.0f, 0.0f));
    // The constructor call above does not name these two values. They are set to zero so that the
    // encoded effect matches the file's, where values[0] alone is filled in.
    game.hero.effects[0][0]->value2 = 0.0f;
    game.hero.effects[0][0]->value3 = 0.0f;
    game.hero.quests.push_back(std::make_unique<Quest>());
    game.hero.quests[0]->title = "Mira's Quest";
    game.followers.push_back(GameCharacter("TERRIER", "Rex", 3));

    // The cells are written by index below without being sized here, so the constructor has to
    // make room for the 8 by 8 grid.
    auto level = std::make_unique<VisitedLevel>(2, 8, 8);
    level->timeStamp = 120.0f;
    for (const int cell : {9, 10, 17, 18, 19})
        level->cells[cell] = 1;
    level->monsterRecords.push_back(GameCharacter("ORC CHIEF", "Gorth", 6));
    level->monsterRecords[0]->isBoss = 1;
    level->monsterRecords.push_back(GameCharacter("ORC", "", 4));
    level->monsterRecords[1]->masterIndex = 0;
    auto gold = std::make_unique<ItemRecord>(GameItem("Gold"));
    gold->value = 57;
    auto chest = std::make_unique<ItemRecord>(GameItem("Small Chest"));
    chest->unopened = 1;
    ItemRecord sword = GameItem("Short Sword", 0, 2);
    sword.sockets = 1;
    sword.contents.push_back(GameItem("Rough Garnet"));
    chest->contents.push_back(GameItem("Health Potion"));
    // The sword is moved from here and must be finished before this line. It goes in second
    // because the tests reach it as contents[1].
    chest->contents.push_back(std::move(sword));
    chest->contents.push_back(GameItem("Copper Ring"));
    level->itemRecords.push_back(std::move(gold));
    level->itemRecords.push_back(std::move(chest));
    // Hands the level, with the monsters and items it owns, to the game. The local pointer is null
    // afterwards.
    game.snapshots.push_back(std::move(level));
    return game;
}

// Gives the decoder's verdict alone, for tests that need nothing from the record. Each call
// decodes into a new record, so nothing is left over from an earlier one.
bool Decodes(const std::vector<uint8_t>& bytes)
{
    SaveGameRecord game;
    return DecodeSaveGame(bytes, game);
}

// A file that cannot be opened gives an empty vector, which then fails the comparison with the
// expected bytes. Binary mode keeps the bytes free of any newline translation.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file size the process may write for one scope: writes past it fail as on a full disk.
class ScopedFileSizeLimit
{
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write return an error the code under test can handle, so this has to come before the
        // limit is lowered.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Just the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit()
    {
        // The limit goes back first, while the signal is still ignored. The other way round, a
        // write between the two calls could end the process.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    // A copy would restore the limit and the handler a second time, perhaps in the middle of
    // another object's scope.
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};
} // namespace

TEST(SaveFileTest, EmptyFieldsTakeTheirSmallestSize)
{
    SaveGameRecord game;
    // SingleChanges shows the decoder refusing a hero's record marked as no hero, a hero with
    // masterIndex 0 and a follower of fame rank 0, so these fields cannot simply be left empty if
    // the record is to be read back.
    game.hero.isHero = 1;
    game.hero.level = 1;
    game.hero.fameRank = 1;
    game.hero.masterIndex = -1;
    game.hero.scale = 1.0f;
    const std::vector<uint8_t> bytes = EncodeSaveGame(game);
    // With no follower and no snapshot, 8 bytes remain after the switches and the hero. An
    // assertion that stops the test, because the next check reads bytes 7 to 30 and needs them to
    // exist.
    ASSERT_EQ(kSaveSwitchesBytes + kHeroRecordBytes + 8, bytes.size());
    // Each empty quick slot is a count of 0 alone.
    EXPECT_EQ(std::vector<uint8_t>(24, 0), std::vector<uint8_t>(bytes.begin() + 7, bytes.begin() + 31));
    SaveGameRecord back;
    EXPECT_TRUE(DecodeSaveGame(bytes, back));
}

// The game's writer gives the format writer's bytes; what is read back writes the same bytes again.
TEST(SaveFileTest, TheGamesWriterAgreesWithTheGoldenFile)
{
    const std::vector<uint8_t> golden = formats::WriteSaveGame(SecondFile());
    // Stops the test on a difference, since the checks below read the golden bytes as if they were
    // the game's own.
    ASSERT_EQ(golden, EncodeSaveGame(SecondGame()));

    SaveGameRecord back;
    ASSERT_TRUE(DecodeSaveGame(golden, back));
    EXPECT_EQ(golden, EncodeSaveGame(back));
    EXPECT_EQ(20021u, back.hero.gameSeed);
    EXPECT_EQ("Spark", back.switches.quickSlots[2]);
    ASSERT_EQ(1u, back.followers.size());
    EXPECT_EQ("Rex", back.followers[0]->name);
    ASSERT_EQ(1u, back.snapshots.size());
    // A reference into back, valid as long as back keeps its snapshot.
    const VisitedLevel& level = *back.snapshots[0];
    ASSERT_EQ(2u, level.monsterRecords.size());
    EXPECT_EQ(-1, level.monsterRecords[0]->masterIndex);
    EXPECT_EQ(0, level.monsterRecords[1]->masterIndex);
    ASSERT_EQ(2u, level.itemRecords.size());
    EXPECT_EQ(57, level.itemRecords[0]->value);
    const ItemRecord& chest = *level.itemRecords[1];
    ASSERT_EQ(3u, chest.contents.size());
    // Neither builder sets shortName, so the decoder fills it in. The chest, of grade 0, has its
    // plain name, while the sword, of grade 2, has "Exceptional " between two \b characters in
    // front.
    EXPECT_EQ("Small Chest", chest.shortName);
    EXPECT_EQ("Copper Ring", chest.contents[2].name);
    const ItemRecord& sword = chest.contents[1];
    EXPECT_EQ("\bExceptional \bShort Sword", sword.shortName);
    ASSERT_EQ(1u, sword.contents.size());
    EXPECT_EQ("Rough Garnet", sword.contents[0].name);
}

TEST(SaveFileTest, EveryPrefixIsRefused)
{
    const std::vector<uint8_t> golden = formats::WriteSaveGame(SecondFile());
    // Starts at the empty file and stops one byte short of the whole, which does decode. A cut
    // that falls exactly between two records must be refused too, and the size printed on failure
    // tells where the reader gave in too early.
    for (std::size_t size = 0; size < golden.size(); ++size)
        EXPECT_FALSE(Decodes(std::vector<uint8_t>(golden.begin(), golden.begin() + size))) << size;
}

TEST(SaveFileTest, SingleChanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        // A std::function rather than a plain function pointer, because the two NaN cases capture
        // the local nan by reference.
        std::function<void(formats::SaveGameFile&)> change;
        bool accepted;
    };
    // Each case makes one change to a valid file, and the first shows that the unchanged file
    // passes. Indexes are bound to the list they point into: with two monsters, a master index of
    // 99 names nobody. A NaN is refused in a position but let through in a turn, which can be
    // rebuilt later.
    const Case cases[] = {
        {"as written", [](formats::SaveGameFile&) {}, true},
        {"follower count 0x7FFFFFFF", [](formats::SaveGameFile& f) { f.followerCountOverride = 0x7FFFFFFF; },
         false},
        {"snapshot count -1", [](formats::SaveGameFile& f) { f.snapshotCountOverride = -1; }, false},
        {"snapshot width -1", [](formats::SaveGameFile& f) { f.snapshots[0].width = -1; }, false},
        {"activation 7", [](formats::SaveGameFile& f) { f.hero.passiveEffects[0].activation = 7; }, false},
        {"NaN in world[5]", [&](formats::SaveGameFile& f) { f.hero.world[5] = nan; }, true},
        {"NaN in a position", [&](formats::SaveGameFile& f) { f.snapshots[0].monsters[1].position.x = nan; },
         false},
        {"master index 99", [](formats::SaveGameFile& f) { f.snapshots[0].monsters[1].masterIndex = 99; },
         false},
        {"nesting depth 5",
         [](formats::SaveGameFile& f)
         {
             // Items[1] is the chest, its contents[1] the sword and that one's contents[0] the
             // gem, at depths 1, 2 and 3. Dust is then at 4 and Speck at 5, one past the deepest
             // level accepted. The next case stops at Dust and passes.
             formats::SavedItem& gem = f.snapshots[0].items[1].contents[1].contents[0];
             gem.contents = {FileItem("Dust")};
             gem.contents[0].contents = {FileItem("Speck")};
         },
         false},
        {"nesting depth 4",
         [](formats::SaveGameFile& f)
         { f.snapshots[0].items[1].contents[1].contents[0].contents = {FileItem("Dust")}; },
         true},
        {"fame rank 0", [](formats::SaveGameFile& f) { f.followers[0].fameRank = 0; }, false},
        {"the hero's record of no hero",
         [](formats::SaveGameFile& f) { f.hero.isHero = 0, f.hero.headIndex = -1; }, false},
        {"a follower that is a hero",
         [](formats::SaveGameFile& f) { f.followers[0].isHero = 1, f.followers[0].headIndex = 0; }, false},
        {"a hero naming a master", [](formats::SaveGameFile& f) { f.hero.masterIndex = 0; }, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Built anew for each case, so that one case's damage does not carry over into the next.
        formats::SaveGameFile file = SecondFile();
        test.change(file);
        EXPECT_EQ(test.accepted, Decodes(formats::WriteSaveGame(file)));
    }

    std::vector<uint8_t> longer = formats::WriteSaveGame(SecondFile());
    // Together with EveryPrefixIsRefused this pins the length from both sides: the decoder has to
    // end exactly at the last byte.
    longer.push_back(0);
    EXPECT_FALSE(Decodes(longer)) << "a byte after the last snapshot";

    // The broken turn is mended when the hero takes its record.
    formats::SaveGameFile file = SecondFile();
    file.hero.world[5] = nan;
    SaveGameRecord game;
    ASSERT_TRUE(DecodeSaveGame(formats::WriteSaveGame(file), game));
    const GameServices services;
    Player hero(services, 0, 0, 0);
    hero.ApplyRecord(nullptr, MonsterTemplateSet(nullptr, "none"), game.hero, ItemDatabase("none"));
    // The record's turn was the identity apart from the NaN, so m[0][0] was 1. Finding -1 shows
    // that the turn was replaced as a whole, not patched in one element. EXPECT_NEAR also fails on
    // a NaN, so a broken value cannot slip through.
    EXPECT_NEAR(-1.0f, hero.placement.world.m[0][0], 1e-6f);
    EXPECT_NEAR(1.0f, hero.placement.world.m[1][1], 1e-6f);
    EXPECT_EQ(20021u, game.hero.gameSeed);
}

TEST(SaveFileTest, TheListOfSavesReadsOnlyTheHeroAndThePet)
{
    struct Case
    {
        const char* what;
        std::function<void(formats::SaveGameFile&)> change;
        bool accepted;
        // The expected pet's name, or null when no pet is expected. It is not looked at when the
        // case is refused.
        const char* pet;
    };
    const Case cases[] = {
        {"as written", [](formats::SaveGameFile&) {}, true, "Rex"},
        {"no follower", [](formats::SaveGameFile& f) { f.followers.clear(); }, true, nullptr},
        // What follows the pet is the game's to check when it loads.
        {"a broken snapshot", [](formats::SaveGameFile& f) { f.snapshots[0].width = -1; }, true, "Rex"},
        {"follower count 0x7FFFFFFF", [](formats::SaveGameFile& f) { f.followerCountOverride = 0x7FFFFFFF; },
         false, nullptr},
        {"follower count -1", [](formats::SaveGameFile& f) { f.followerCountOverride = -1; }, false, nullptr},
        {"a follower that is a hero",
         [](formats::SaveGameFile& f) { f.followers[0].isHero = 1, f.followers[0].headIndex = 0; }, false,
         nullptr},
        {"the hero's record of no hero",
         [](formats::SaveGameFile& f) { f.hero.isHero = 0, f.hero.headIndex = -1; }, false, nullptr},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        formats::SaveGameFile file = SecondFile();
        test.change(file);
        SavedHero saved;
        // Stops the whole test on a wrong verdict, because the checks below would read a hero that
        // was never filled in.
        ASSERT_EQ(test.accepted, DecodeSavedHero(formats::WriteSaveGame(file), saved));
        if (!test.accepted)
            continue;
        EXPECT_EQ(saved.hero.name, "Aldric");
        if (test.pet)
        {
            // Has to stop the test when the pet is missing, since the next line dereferences it.
            ASSERT_NE(saved.pet, nullptr);
            EXPECT_EQ(saved.pet->name, test.pet);
        }
        else
            EXPECT_EQ(saved.pet, nullptr);
    }

    // A hero carrying more than the file's first read still comes whole from the file, and cut short he
    // does not.
    TempFolder folder;
    formats::SaveGameFile laden = SecondFile();
    // Replaces the one sword by 600 items with a long name, which average more than 218 bytes each
    // if the file is to pass the size checked below.
    laden.hero.items.assign(600, FileItem("Short Sword of the Long Name That Takes Room", 0));
    const std::vector<uint8_t> bytes = formats::WriteSaveGame(laden);
    // Guards the test itself: 128 << 10 is 131072 bytes, and a smaller file would no longer reach
    // the case meant here.
    ASSERT_GT(bytes.size(), std::size_t(128) << 10);
    const std::string path = folder.Write("laden.dsg", std::string(bytes.begin(), bytes.end()));
    SavedHero saved;
    ASSERT_TRUE(ReadSavedHeroFile(path, saved));
    EXPECT_EQ(saved.hero.items.size(), 600u);
    // The pet is stored after the hero, so having it shows that reading went on past all 600
    // items.
    ASSERT_NE(saved.pet, nullptr);
    // The cut has to fall before the end of the pet. Damage behind it goes unnoticed by this
    // reader, as the broken snapshot above shows.
    const std::string cut = folder.Write(
        "cut.dsg", std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)));
    EXPECT_FALSE(ReadSavedHeroFile(cut, saved));
}

// Seeded, so a failure comes back with the same mutation: whatever the bytes, the reader neither crashes nor
// hangs, and what it takes it writes and takes again.
TEST(SaveFileTest, RandomMutationsAreReadSafely)
{
    const std::vector<uint8_t> golden = formats::WriteSaveGame(SecondFile());
    // The edits below all draw from this one generator, so an added, removed or reordered draw
    // changes each mutation after it.
    GameSrand(41);
    // Two draws of 15 bits reach every byte of the file.
    const auto draw = [](std::size_t below) {
        // One draw alone would stop at offset 32767, while the pair spans 0 to 2^30 - 1. The
        // argument must not be 0, as it is the divisor.
        return (static_cast<std::size_t>(GameRand()) * 32768u + static_cast<std::size_t>(GameRand())) % below;
    };
    // Counts the rounds that get as far as the round trip. Without it the test would also pass if
    // the decoder refused everything.
    int accepted = 0;
    for (int round = 0; round < 10000; ++round)
    {
        std::vector<uint8_t> bytes = golden;
        const int edits = 1 + GameRand() % 4;
        // An earlier edit may have cut the file down to nothing, and draw cannot take a size of 0.
        for (int e = 0; e < edits && !bytes.empty(); ++e)
        {
            const std::size_t at = draw(bytes.size());
            switch (GameRand() % 4)
            {
            case 0:
                bytes[at] = static_cast<uint8_t>(GameRand());
                break;
            case 1:
                // Flips exactly one bit, so unlike the random byte above this edit always changes
                // the value.
                bytes[at] ^= static_cast<uint8_t>(1u << (GameRand() % 8));
                break;
            case 2:
            {
                // A count or a side: the extremes and a few small values.
                const uint32_t values[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0u, 1u, 5u, 1025u};
                // The 7 has to match the number of entries in values.
                const uint32_t v = values[GameRand() % 7];
                // Writes the value lowest byte first, so 1025, or 0x401, becomes 01 04 00 00. The
                // offset is not aligned to any field, and near the end of the file just the bytes
                // that fit are written.
                for (std::size_t k = 0; k < 4 && at + k < bytes.size(); ++k)
                    bytes[at + k] = static_cast<uint8_t>(v >> (8 * k));
                break;
            }
            default:
                // The offset is below the size, so this always shortens the file, and an offset of
                // 0 empties it.
                bytes.resize(at);
                break;
            }
        }
        SaveGameRecord game;
        if (!DecodeSaveGame(bytes, game))
            continue;
        ++accepted;
        const std::vector<uint8_t> again = EncodeSaveGame(game);
        SaveGameRecord second;
        ASSERT_TRUE(DecodeSaveGame(again, second)) << round;
        // Compared with the first encoding and not with the mutated bytes, which the encoder need
        // not repeat exactly. What has been through it once must no longer change.
        ASSERT_EQ(again, EncodeSaveGame(second)) << round;
    }
    // Flipped name bytes and the like read as another game: some mutations are taken, most are not.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 10000);
}

TEST(SaveFileTest, ASaveReplacesTheOldFileOnlyWhenComplete)
{
    TempFolder folder;
    const std::string path = folder.Path() + "SAVE/1.DSG";
    // A bare hero, so that the old file differs from the next one and a comparison can tell which
    // of them is on disk.
    formats::SaveGameFile first;
    first.hero.isHero = 1;
    first.hero.headIndex = 0;
    const std::vector<uint8_t> old = formats::WriteSaveGame(first);
    folder.Write("SAVE/1.DSG", std::string(old.begin(), old.end()));
    const std::vector<uint8_t> next = EncodeSaveGame(SecondGame());

    // A write stopped after n bytes, as a full disk or a crash stops it: the old file is whole, no
    // temporary file is left, and the next save goes through.
    for (const rlim_t stop :
         {rlim_t{0}, rlim_t{1}, rlim_t{50}, rlim_t{next.size() / 2}, rlim_t{next.size() - 1}})
    {
        // The stops run from nothing written to all but the last byte. The rounds share one path,
        // so anything a failed save leaves behind would also be met by the next.
        SCOPED_TRACE(stop);
        SaveWriteResult result;
        {
            // The limit covers every file the process writes, so it is held for the one call and
            // lifted before the checks below.
            const ScopedFileSizeLimit limit(stop);
            result = WriteSaveGameFile(path, next);
        }
        EXPECT_EQ(SaveWriteResult::Failed, result);
        EXPECT_EQ(old, FileBytes(path));
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }

    // Bytes the loader would refuse are never written over a good save.
    SaveGameRecord broken = SecondGame();
    // The record still encodes, and it is WriteSaveGameFile that turns the bytes down. Its result
    // differs from Failed, which stands for a write that could not be completed.
    broken.snapshots[0]->monsterRecords[0]->life = std::numeric_limits<float>::infinity();
    EXPECT_EQ(SaveWriteResult::Unreadable, WriteSaveGameFile(path, EncodeSaveGame(broken)));
    EXPECT_EQ(old, FileBytes(path));

    // Goes to the same path after five stopped writes and one refused one, so none of them may
    // have left anything that blocks a save.
    EXPECT_EQ(SaveWriteResult::Written, WriteSaveGameFile(path, next));
    EXPECT_EQ(next, FileBytes(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    SaveGameRecord loaded;
    ASSERT_EQ(SaveLoadResult::Loaded, ReadSaveGameFile(path, loaded));
    EXPECT_EQ(20021u, loaded.hero.gameSeed);

    // The folder does not exist and the writer does not make it, so the save fails.
    EXPECT_EQ(SaveWriteResult::Failed, WriteSaveGameFile(folder.Path() + "NOFOLDER/1.DSG", next));
}

// A save that exists is never taken for a missing one: unreadable or damaged, it is refused and kept.
TEST(SaveFileTest, AnUnreadableOrDamagedSaveIsRefusedAndKept)
{
    TempFolder folder;
    SaveGameRecord game;
    // Nothing has been written yet, so the SAVE folder is absent as well, and that too counts as a
    // missing save.
    EXPECT_EQ(SaveLoadResult::Missing, ReadSaveGameFile(folder.Path() + "SAVE/2.DSG", game));

    std::vector<uint8_t> damaged = EncodeSaveGame(SecondGame());
    // Three bytes short is enough, as the decoder refuses any file that ends early.
    damaged.resize(damaged.size() - 3);
    const std::string path = folder.Write("SAVE/2.DSG", std::string(damaged.begin(), damaged.end()));
    EXPECT_EQ(SaveLoadResult::Damaged, ReadSaveGameFile(path, game));
    EXPECT_EQ(damaged, FileBytes(path));

    // A folder in the save's place exists but cannot be read as a file. Unlike withdrawn read
    // permission, this also holds when the tests run as root.
    std::filesystem::create_directories(folder.Path() + "SAVE/3.DSG");
    SaveGameRecord other;
    EXPECT_EQ(SaveLoadResult::Unreadable, ReadSaveGameFile(folder.Path() + "SAVE/3.DSG", other));
}
