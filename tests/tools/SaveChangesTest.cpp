/*
 * Checks how save_changes::Describe puts the differences between two saves into words. Game()
 * builds the same small save on each call, so a case changes one of two equal copies and compares
 * the lines that come back. The cases rely on the positions, order and leader indices set up in
 * Game() and its helpers, so a change there has to be carried through the table.
 */
#include "tools/SaveChanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Fills the fields by hand so that two creatures made with the same arguments are equal; x is what
// sets apart those sharing a name. The -1 in masterIndex stands for no leader, and Game()
// overwrites it for the minion.
std::unique_ptr<CharacterRecord> Creature(const std::string& name, float x)
{
    auto c = std::make_unique<CharacterRecord>();
    c->templateName = c->ownTemplateName = c->name = name;
    c->level = c->fameRank = 1;
    c->scale = 1.0f;
    c->headIndex = c->hairIndex = c->masterIndex = -1;
    c->position = {x, 0.5f, -4.0f};
    c->world = MatrixIdentity();
    return c;
}

// The slot also gives the x position, so the sword in slot 3 lies at x = 3 and the potion in slot
// 17 at x = 17. The fixed turn of 0.5 is what the chest case later departs from.
ItemRecord Item(const std::string& name, int32_t slot)
{
    ItemRecord item;
    item.name = item.shortName = name;
    item.slot = slot;
    item.position = {static_cast<float>(slot), 1.0f, 2.0f};
    item.orientation = MatrixRotationY(0.5f);
    return item;
}

// A hero with a sword and a potion, a pet, and one depth holding a leader with its minion and two items.
SaveGameRecord Game()
{
    SaveGameRecord game;
    game.hero = *Creature("PLAYER", 10.0f);
    game.hero.isHero = 1;
    game.hero.headIndex = game.hero.hairIndex = 0;
    game.hero.items = {Item("Short Sword", 3), Item("Health Potion", 17)};
    game.followers.push_back(Creature("TERRIER", 12.0f));
    // The snapshot owns its records through unique_ptr, and the reference stays good while the
    // list grows, since the list holds pointers. The 3 is the number that the expected lines call
    // "depth 3".
    auto& depth = *game.snapshots.emplace_back(std::make_unique<VisitedLevel>(3, 4, 4));
    depth.monsterRecords.push_back(Creature("ORC CHIEF", 30.0f));
    depth.monsterRecords.push_back(Creature("ORC", 31.0f));
    // A leader is named by its index in the same list, here the ORC CHIEF at 0, so reordering the
    // list means renumbering this too.
    depth.monsterRecords[1]->masterIndex = 0;
    depth.itemRecords.push_back(std::make_unique<ItemRecord>(Item("Small Chest", 0)));
    depth.itemRecords.push_back(std::make_unique<ItemRecord>(Item("Barrel", 0)));
    return game;
}

// Swaps the elements in place, which also works for lists of unique_ptr as it moves and never
// copies.
template <typename T> void Reverse(std::vector<T>& list)
{
    std::reverse(list.begin(), list.end());
}
} // namespace

// Each change a continued game's save makes for a reason of the rules is named as that reason; any other is
// named as the record it lies in.
TEST(SaveChangesTest, EachChangeIsNamedByItsReason)
{
    // One row of the table: a label for failure messages, the edit made to the second save, and
    // the exact lines expected for it, in order. An empty list means that no difference may be
    // reported.
    struct Case
    {
        const char* what;
        std::function<void(SaveGameRecord&)> change;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"nothing", [](SaveGameRecord&) {}, {}},
        {"a pack listed the other way round",
         [](SaveGameRecord& g) { Reverse(g.hero.items); },
         {"the hero: its pack in the other order"}},
        {"a held sword moved with the pose",
         [](SaveGameRecord& g) { g.hero.items[0].position.y += 0.3f; },
         {"the hero: what it holds moved with its pose"}},
        {"the hero stood on the floor again",
         [](SaveGameRecord& g) { g.hero.position.y = 0.49f; },
         {"the hero: stood on the floor anew"}},
        {"the pet placed near the hero again",
         [](SaveGameRecord& g) { g.followers[0]->position.x = 13.5f; },
         {"follower 0: placed afresh"}},
        {"gold that came from nowhere",
         [](SaveGameRecord& g) { g.hero.gold = 99; },
         {"the hero: its record"}},
        {"a depth's lists laid back the other way round",
         [](SaveGameRecord& g)
         {
             VisitedLevel& depth = *g.snapshots[0];
             Reverse(depth.itemRecords);
             Reverse(depth.monsterRecords);
             // After the reversal the ORC is at 0 and its chief at 1, so the minion's index goes
             // from 0 to 1 and still names the same leader. Left at 0, the ORC would name itself.
             depth.monsterRecords[0]->masterIndex = 1;
             depth.monsterRecords[1]->masterIndex = -1;
         },
         {"depth 3: the 2 creatures in another order, their leaders named by the new order",
          "depth 3: the 2 items in another order"}},
        {"a chest turned afresh on the ground",
         [](SaveGameRecord& g)
         {
             Reverse(g.snapshots[0]->itemRecords);
             // Reversed, the list is Barrel, Small Chest, so index 1 is the chest; its turn goes
             // from 0.5 to 2.0 while its position stays.
             g.snapshots[0]->itemRecords[1]->orientation = MatrixRotationY(2.0f);
         },
         {"depth 3: the 2 items in another order, some turned afresh on the ground"}},
        {"a creature that was not there",
         [](SaveGameRecord& g) { g.snapshots[0]->monsterRecords.push_back(Creature("ORC", 40.0f)); },
         {"depth 3: the creatures themselves (2 then 3)"}},
        {"a depth seen further",
         [](SaveGameRecord& g) { g.snapshots[0]->cells[5] = 1; },
         {"depth 3: the explored cells"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both saves are built anew for each case, as a copy would not do: the records are held by
        // unique_ptr, and an edit must not reach the next case.
        const SaveGameRecord before = Game();
        SaveGameRecord after = Game();
        c.change(after);
        EXPECT_EQ(save_changes::Describe(before, after), c.lines);
    }
}
