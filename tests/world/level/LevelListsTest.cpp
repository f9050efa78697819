/*
 * Exercises how a level keeps its character list, item list, view lists and occupancy grid in step
 * while things are added, removed, deleted or updated. The level tests build a small walled room,
 * put characters or items into it, and then compare the lists and the summed grid with what the
 * operation should have left. Raw pointers are kept beside the owning ones so that identity can
 * still be checked after ownership has moved. The last test needs no level: it compares pairs of
 * bare items with the merchant stock order.
 */
#include "world/level/Level.h"

#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "data/MonsterTemplate.h"
#include "tests/world/level/LevelFixtures.h"

#include <algorithm>
#include <numeric>

namespace
{
uint32_t Occupied(const Level& level)
{
    // The 0u start makes the sum unsigned, so a net negative count wraps to a huge value and fails
    // a comparison with 0 instead of passing as free.
    return std::accumulate(level.grids.occupancyGrid.begin(), level.grids.occupancyGrid.end(), 0u);
}

template <class T> bool Holds(const PointerList<T>& list, const T* element)
{
    // Compares addresses and leaves the element itself unread, so the pointer asked about need not
    // be valid.
    for (auto* node = list.Head(); node; node = node->next)
        if (node->element == element)
            return true;
    return false;
}

ItemTemplate Crate(const std::string& model, bool collideable)
{
    return ItemTemplate(model, "", "Crate", static_cast<int32_t>(ItemType::Container), 1, collideable, false,
                        true, false, false, 0.0f);
}

// Seven by five cells with a rock border. At the fixture's default cell size of 8, column 1 of row
// 1 is centred on (12, 0, -12) and column 2 of row 2 on (20, 0, -20), the spots used below.
const std::vector<std::string> kRoom = {"#######", "#.....#", "#.....#", "#.....#", "#######"};

TEST_F(LevelTest, ARemovedHoveredHeroIsInNeitherList)
{
    auto level = Dungeon(kRoom);
    // The level takes ownership in the next call; the raw pointer stays valid until the hero is
    // destroyed.
    auto* hero = new Character(world.services);
    level->AddCharacter(std::unique_ptr<Character>(hero), {12, 0, -12});
    level->contents.charactersInView.AddToFront(hero);
    ASSERT_TRUE(level->ContainsCharacter(hero));

    std::unique_ptr<Character> back = level->RemoveCharacter(hero);
    EXPECT_EQ(back.get(), hero);
    EXPECT_FALSE(level->ContainsCharacter(hero));
    EXPECT_FALSE(Holds(level->contents.charactersInView, static_cast<const Character*>(hero)));
    // A second removal finds nothing to hand over and returns null, so ownership cannot be given
    // out twice.
    EXPECT_EQ(level->RemoveCharacter(hero), nullptr);

    // Deleting one the level does not hold only drops it from the view list.
    level->contents.charactersInView.AddToFront(hero);
    level->DeleteCharacter(hero);
    EXPECT_TRUE(level->contents.charactersInView.IsEmpty());
    // The hero still belongs to back, so reading his name shows that the delete did not free him.
    EXPECT_EQ(back->identity.name, "UNKNOWN");
}

TEST_F(LevelTest, AFlaggedSummonGoesBeforeItsNextUpdate)
{
    auto level = Dungeon(kRoom);
    // Added before the caster, so the pass reaches the summon after the caster has flagged it.
    ScriptedCharacter* summon = AddScripted(*level);
    ScriptedCharacter* caster = AddScripted(*level);
    // The newest is stepped first: the caster dispels the summon it is about to reach.
    caster->onUpdate = [summon](Level& l)
    {
        // The callback runs again in the second pass, when the summon is gone; without this check
        // it would write through a dangling pointer.
        if (l.ContainsCharacter(summon))
            summon->removeFromLevel = true;
    };
    level->UpdateCharacters({}, 0.01f);
    EXPECT_EQ(caster->updates, 1);
    EXPECT_FALSE(level->ContainsCharacter(summon));
    level->UpdateCharacters({}, 0.01f);
    EXPECT_EQ(caster->updates, 2);
}

// Under the sanitizers a visit of a freed character fails the run.
TEST_F(LevelTest, ACharacterDeletedDuringAnotherUpdateIsNeverVisited)
{
    auto level = Dungeon(kRoom);
    ScriptedCharacter* oldest = AddScripted(*level);
    ScriptedCharacter* middle = AddScripted(*level);
    ScriptedCharacter* self = AddScripted(*level);
    ScriptedCharacter* newest = AddScripted(*level);
    // Counted outside the character, because self is already destroyed when the total is checked.
    int selfUpdates = 0;
    // The pass runs newest, self, middle, oldest, so both characters deleted here are still ahead
    // of it, and neither is the direct neighbour of the one being updated.
    newest->onUpdate = [&](Level& l)
    {
        l.DeleteCharacter(middle);
        l.DeleteCharacter(oldest);
    };
    self->onUpdate = [&](Level& l)
    {
        ++selfUpdates;
        l.DeleteCharacter(self);
        // Still here until the pass ends.
        EXPECT_EQ(self->updates, 1);
    };
    level->UpdateCharacters({}, 0.01f);
    EXPECT_EQ(newest->updates, 1);
    EXPECT_EQ(selfUpdates, 1);
    for (const Character* gone :
         {static_cast<Character*>(oldest), static_cast<Character*>(middle), static_cast<Character*>(self)})
        EXPECT_FALSE(level->ContainsCharacter(gone));
    // The newest's callback runs again and passes two pointers the level no longer holds, so
    // deleting must cope with characters that are already gone.
    level->UpdateCharacters({}, 0.01f);
    EXPECT_EQ(newest->updates, 2);
}

TEST_F(LevelTest, GoldLeavesTheOccupancyAloneAndACollideableItemMarksIt)
{
    auto level = Dungeon(kRoom);
    const Vec3 spot{20, 0, -20};
    Item* gold = level->CreateGold(25, spot);
    ASSERT_NE(gold, nullptr);
    EXPECT_TRUE(gold->inWorld);
    EXPECT_EQ(Occupied(*level), 0u);

    const ItemTemplate loose = Crate(BoxModel(), false);
    level->CreateItem(loose, spot);
    EXPECT_EQ(Occupied(*level), 0u);

    const ItemTemplate solid = Crate(BoxModel(), true);
    Item* crate = level->CreateItem(solid, spot);
    // New items go to the front of the list, ahead of the gold and the loose crate on the same
    // spot.
    EXPECT_EQ(level->contents.items.Head()->element, crate);
    EXPECT_GT(Occupied(*level), 0u);
    EXPECT_FALSE(level->IsTileFree(crate->position));
    level->DeleteItem(crate);
    EXPECT_EQ(Occupied(*level), 0u);
    EXPECT_FALSE(level->ContainsItem(crate));
}

TEST_F(LevelTest, ARemovedItemComesBackOutOfTheWorld)
{
    auto level = Dungeon(kRoom);
    const ItemTemplate solid = Crate(BoxModel(), true);
    Item* item = level->AddItem(Item::CreateFromTemplate(world.services, solid), {20, 5, -20});
    level->contents.itemsInView.AddToFront(item);
    EXPECT_TRUE(item->inWorld);
    EXPECT_GT(Occupied(*level), 0u);

    // One call has to undo everything at once: the world flag, the grid marks and the entry in the
    // view list. The item stays alive through back, which makes the checks on it valid.
    std::unique_ptr<Item> back = level->RemoveItem(item);
    EXPECT_EQ(back.get(), item);
    EXPECT_FALSE(item->inWorld);
    EXPECT_EQ(Occupied(*level), 0u);
    EXPECT_TRUE(level->contents.itemsInView.IsEmpty());
    EXPECT_EQ(level->RemoveItem(item), nullptr);
}

TEST_F(LevelTest, ItemsAreUpdatedOnlyWhenTimeMoves)
{
    auto level = Dungeon(kRoom);
    const ItemTemplate solid = Crate(BoxModel(), true);
    Item* first = level->CreateItem(solid, {12, 0, -12});
    Item* second = level->CreateItem(solid, {28, 0, -20});
    for (Item* item : {first, second})
        item->lightMode = 1;
    level->UpdateItems(0.0f);
    EXPECT_EQ(first->lightPhase, 0.0f);
    // With light mode 1 the phase moves three units per unit of time, so a step of 0.25 gives
    // 0.75.
    level->UpdateItems(0.25f);
    EXPECT_FLOAT_EQ(first->lightPhase, 0.75f);
    EXPECT_FLOAT_EQ(second->lightPhase, 0.75f);
}

TEST_F(LevelTest, MerchantStockOrder)
{
    struct Keys
    {
        int32_t category, height, type;
        const char* name;
    };
    struct Case
    {
        const char* name;
        Keys a, b;
        bool aFirst, bFirst;
    };
    // In the first three rows every key after the deciding one favours b, so a comparison in the
    // wrong order of keys fails. Names must compare as unsigned bytes: 0xE9 is 233 and beats 'Z'
    // at 90, but as a signed char it would be -23 and lose. A prefix is the exception to greater
    // names going first.
    const Case cases[] = {
        {"larger class first", {5, 1, 1, "a"}, {4, 3, 9, "z"}, true, false},
        {"taller first", {4, 3, 1, "a"}, {4, 2, 9, "z"}, true, false},
        {"larger type first", {4, 2, 9, "a"}, {4, 2, 1, "z"}, true, false},
        {"greater name first", {4, 2, 1, "Sword"}, {4, 2, 1, "Axe"}, true, false},
        {"bytes past letters", {4, 2, 1, "\xe9pee"}, {4, 2, 1, "Zweihander"}, true, false},
        {"a prefix first", {6, 1, 22, "Ring"}, {6, 1, 22, "Ring of Fire"}, true, false},
        {"equal keys neither way", {6, 1, 22, "Ring"}, {6, 1, 22, "Ring"}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Item a(world.services), b(world.services);
        for (const auto& [item, keys] : {std::pair<Item*, Keys>{&a, c.a}, std::pair<Item*, Keys>{&b, c.b}})
        {
            item->category = keys.category;
            item->iconHeight = keys.height;
            item->type = keys.type;
            item->name = keys.name;
        }
        // Asked both ways round, since equal items must come before each other in neither
        // direction, as a strict ordering for sorting requires.
        EXPECT_EQ(Level::MerchantStockBefore(&a, &b), c.aFirst);
        EXPECT_EQ(Level::MerchantStockBefore(&b, &a), c.bFirst);
    }
}
} // namespace
