/*
 * Pins down how a VisitedLevel keeps its explored cells and its monster and item records while it
 * is edited, copied, cleared, stored and loaded. Where the ring matters the tests read the cells
 * directly, because Get answers 0 there whatever is stored. Bytes and LoadAll take a snapshot
 * through Save and Load in memory, while formats::SavedSnapshot is filled in by hand and written
 * by a separate routine, so each side checks the other. Damaged input is made by changing such a
 * record before it is written.
 */
#include "world/level/VisitedLevel.h"

#include "app/BinaryReader.h"
#include "app/ByteWriter.h"
#include "characters/Character.h"
#include "characters/CharacterRecord.h"
#include "data/Item.h"
#include "data/ItemRecord.h"
#include "tests/data/RecordingServices.h"
#include "tools/formats/SaveGameFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

// The outer ring of the map is never read or written through Get and Set, whatever Fill did to it.
TEST(VisitedLevelTest, TheOuterRingStaysOutOfReach)
{
    VisitedLevel map(4, 5, 6);
    EXPECT_EQ(4, map.depth);
    EXPECT_EQ(30u, map.cells.size());
    EXPECT_EQ(0.0f, map.timeStamp);
    // Fill reaches the ring as well, so the zeros Get returns there later come from its bounds
    // check and not from the stored cells.
    map.Fill();
    EXPECT_EQ(1, map.cells[0]);
    struct Case
    {
        int32_t x, y;
        bool inner;
    };
    // With 5 by 6 cells the inner ones are x 1 to 3 and y 1 to 4. The pair 2, 9 would give index 2
    // x 6 + 9 = 21, which lies within the 30 cells, so y needs its own check.
    const Case cases[] = {{0, 0, false},  {0, 3, false}, {3, 0, false}, {4, 3, false}, {3, 5, false},
                          {-1, 2, false}, {2, 9, false}, {1, 1, true},  {3, 4, true},  {2, 2, true}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.x << ", " << test.y);
        EXPECT_EQ(test.inner ? 1 : 0, map.Get(test.x, test.y));
        map.Set(test.x, test.y, 7);
        EXPECT_EQ(test.inner ? 7 : 0, map.Get(test.x, test.y));
    }
    // Column by column: (3, 4) is cell 3 x 6 + 4.
    EXPECT_EQ(7, map.cells[3 * 6 + 4]);
    // Cell (4, 3) is on the ring: it still holds the 1 from Fill, since the Set of 7 was ignored.
    EXPECT_EQ(1, map.cells[4 * 6 + 3]);
    map.Clear();
    for (const uint8_t cell : map.cells)
        EXPECT_EQ(0, cell);
}

TEST(VisitedLevelTest, CopiesTakeTheInnerCellsOfTheSameSizeOnly)
{
    VisitedLevel live(2, 4, 4);
    live.Fill();
    live.Set(1, 2, 0);
    live.timeStamp = 12.5f;

    const VisitedLevel snapshot(live);
    EXPECT_EQ(2, snapshot.depth);
    EXPECT_EQ(4, snapshot.width);
    EXPECT_EQ(4, snapshot.height);
    EXPECT_EQ(0.0f, snapshot.timeStamp);
    EXPECT_EQ(1, snapshot.Get(1, 1));
    EXPECT_EQ(0, snapshot.Get(1, 2));
    // The original holds 1 here after Fill; the copy leaves its own ring at 0.
    EXPECT_EQ(0, snapshot.cells[0]);

    // A different width makes CopyCells leave the target as it was, even where the inner cells
    // overlap.
    VisitedLevel wider(2, 5, 4);
    wider.CopyCells(live);
    EXPECT_EQ(0, wider.Get(1, 1));
    // Depth 9 against 2 does not matter to CopyCells, which goes by the size.
    VisitedLevel same(9, 4, 4);
    same.CopyCells(live);
    EXPECT_EQ(1, same.Get(2, 2));
    EXPECT_EQ(0, same.cells[0]);

    // A negative side becomes 0, so there are no cells and Get must answer without touching the
    // vector.
    const VisitedLevel empty(0, -3, 2);
    EXPECT_EQ(0, empty.width);
    EXPECT_TRUE(empty.cells.empty());
    EXPECT_EQ(0, empty.Get(0, 0));
}

namespace
{
std::vector<uint8_t> Bytes(const VisitedLevel& snapshot)
{
    ByteWriter out;
    snapshot.Save(out);
    return out.Take();
}

bool LoadAll(const std::vector<uint8_t>& bytes, VisitedLevel& snapshot)
{
    ByteReader in(bytes);
    // Load has to run before Remaining is asked; bytes left over count as a failure, so a reader
    // that stops early is caught.
    return snapshot.Load(in) && in.Remaining() == 0;
}

formats::SavedCharacter Monster(const char* name, int32_t master)
{
    formats::SavedCharacter monster;
    monster.templateName = name;
    monster.masterIndex = master;
    return monster;
}
} // namespace

// The records of the left level: filled from the live item and character, owned by the snapshot, copied with
// it and gone with Clear.
TEST(VisitedLevelTest, RecordsAreFilledOwnedAndCopied)
{
    const GameServices services;
    RecordingLevel level;
    level.depth = 5;
    Character rat(services);
    rat.identity.templateName = "RAT";
    Item gold(services);
    gold.name = "Gold";
    gold.value = 57;

    auto live = std::make_unique<VisitedLevel>(5, 4, 3);
    live->Set(1, 1, 1);
    live->timeStamp = 30.0f;
    const CharacterRecord& ratRecord = live->AddMonsterRecord(rat, level);
    EXPECT_EQ("RAT", ratRecord.templateName);
    EXPECT_EQ(-1, ratRecord.masterIndex);
    EXPECT_EQ(5, ratRecord.depth);
    const ItemRecord& goldRecord = live->AddItemRecord(gold);
    EXPECT_EQ("Gold", goldRecord.name);
    EXPECT_EQ(57, goldRecord.value);
    EXPECT_EQ(0, goldRecord.slot);
    EXPECT_EQ(0, goldRecord.equipped);

    const VisitedLevel copy(*live);
    const std::vector<uint8_t> before = Bytes(*live);
    // Destroying the original before the copy is read shows that the copy has records of its own.
    // The references ratRecord and goldRecord dangle from here on.
    live.reset();
    ASSERT_EQ(1u, copy.monsterRecords.size());
    ASSERT_EQ(1u, copy.itemRecords.size());
    EXPECT_EQ("RAT", copy.monsterRecords[0]->templateName);
    EXPECT_EQ(1, copy.Get(1, 1));
    // The owner stamps its copy.
    EXPECT_EQ(0.0f, copy.timeStamp);

    VisitedLevel cleared(copy);
    cleared.Fill();
    cleared.Clear();
    EXPECT_TRUE(cleared.monsterRecords.empty() && cleared.itemRecords.empty());
    // In a 4 by 3 map, index 5 is cell (1, 2), on the ring, so Clear has to undo Fill there too.
    EXPECT_EQ(0, cleared.cells[5]);
    // Sizes are compared and not bytes, because the time stamps differ: 30 in the original, 0 in
    // the copy.
    EXPECT_EQ(before.size(), Bytes(copy).size());
}

TEST(VisitedLevelTest, TheStoredFormHoldsEveryCellAndRecord)
{
    VisitedLevel empty(3, 8, 8);
    const std::vector<uint8_t> plain = Bytes(empty);
    // The 64 cells take one byte each, leaving 24 for the rest; the last 8 are zero while both
    // record lists are empty.
    ASSERT_EQ(88u, plain.size());
    EXPECT_EQ(std::vector<uint8_t>(plain.end() - 8, plain.end()), std::vector<uint8_t>(8, 0));

    formats::SavedSnapshot saved;
    saved.depth = 4;
    saved.width = 3;
    saved.height = 2;
    saved.timeStamp = 12.5f;
    // Column by column, the ring too: (0, 0) (0, 1) (1, 0) (1, 1) (2, 0) (2, 1).
    saved.cells = {1, 0, 0, 1, 1, 1};
    saved.monsters = {Monster("ORC CHIEF", -1), Monster("ORC", 0)};
    saved.items.emplace_back().name = "Gold";
    const std::vector<uint8_t> bytes = formats::RecordBytes(saved, formats::WriteSavedSnapshot);
    VisitedLevel snapshot(0, 0, 0);
    ASSERT_TRUE(LoadAll(bytes, snapshot));
    // Storing what was loaded must give back the very bytes the other writer made.
    EXPECT_EQ(bytes, Bytes(snapshot));
    EXPECT_EQ(4, snapshot.depth);
    EXPECT_EQ(12.5f, snapshot.timeStamp);
    // A height of 2 leaves no inner cells, so Get would return 0 for all six; the stored ring
    // shows only in the vector itself.
    EXPECT_EQ(saved.cells, snapshot.cells);
    ASSERT_EQ(2u, snapshot.monsterRecords.size());
    EXPECT_EQ("ORC", snapshot.monsterRecords[1]->templateName);
    EXPECT_EQ(0, snapshot.monsterRecords[1]->masterIndex);
    ASSERT_EQ(1u, snapshot.itemRecords.size());
    EXPECT_EQ("Gold", snapshot.itemRecords[0]->name);
}

TEST(VisitedLevelTest, LoadRefusesADamagedSnapshot)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::function<void(formats::SavedSnapshot&)> change;
        bool accepted;
    };
    // Each change starts from a valid 2 by 2 snapshot. Sides go up to 1024, and a height of 400
    // asks for 800 cells where 4 are written. A master index is -1 or the place of a monster
    // earlier in the list, so the second may name 0 but the first may not.
    const Case cases[] = {
        {"as written", [](formats::SavedSnapshot&) {}, true},
        {"no cells", [](formats::SavedSnapshot& s) { s.width = 0, s.cells.clear(); }, true},
        {"width -1", [](formats::SavedSnapshot& s) { s.width = -1; }, false},
        {"height 1025",
         [](formats::SavedSnapshot& s) { s.width = 1, s.height = 1025, s.cells.assign(1025, 0); }, false},
        {"side 1024",
         [](formats::SavedSnapshot& s) { s.width = 1024, s.height = 1, s.cells.assign(1024, 1); }, true},
        {"more cells than the file holds", [](formats::SavedSnapshot& s) { s.height = 400; }, false},
        {"time stamp NaN", [&](formats::SavedSnapshot& s) { s.timeStamp = nan; }, false},
        {"a master named before",
         [](formats::SavedSnapshot& s) {
             s.monsters = {Monster("A", -1), Monster("B", 0)};
         },
         true},
        {"the first names itself", [](formats::SavedSnapshot& s) { s.monsters = {Monster("A", 0)}; }, false},
        {"master index 99",
         [](formats::SavedSnapshot& s) {
             s.monsters = {Monster("A", -1), Monster("B", 99)};
         },
         false},
        {"master index -2", [](formats::SavedSnapshot& s) { s.monsters = {Monster("A", -2)}; }, false},
        {"the hero among the monsters",
         [](formats::SavedSnapshot& s)
         {
             // The master index -1 is valid, so the link is not what gets this one refused.
             s.monsters = {Monster("PLAYER", -1)};
             s.monsters[0].isHero = 1;
             s.monsters[0].headIndex = 0;
         },
         false},
        {"a damaged item", [](formats::SavedSnapshot& s) { s.items.emplace_back().grade = 7; }, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        formats::SavedSnapshot saved;
        saved.width = 2;
        saved.height = 2;
        saved.cells = {0, 1, 1, 0};
        test.change(saved);
        VisitedLevel snapshot(0, 0, 0);
        EXPECT_EQ(test.accepted, LoadAll(formats::RecordBytes(saved, formats::WriteSavedSnapshot), snapshot));
    }
}
