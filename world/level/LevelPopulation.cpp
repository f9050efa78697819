// What a dungeon level holds when the hero first enters it: fixtures, clusters of containers and chests
// with their contents, gold, potions and the groups of small dead-end rooms; the level, gear and minions of
// every monster it makes; and the wandering merchants and monsters added on entry.
#include "world/level/Level.h"

#include "app/RandomUtils.h"
#include "characters/CharacterTables.h"
#include "data/CharacterTypes.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "platform/core/Random.h"
#include "world/level/Difficulty.h"
#include "world/level/LevelStock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr const char* kTravelingMerchant = "Getts the Traveler";
constexpr const char* kFishMerchant = "Pikko the Fisherman";
// Room groups keep to small rooms that are dead ends.
constexpr int32_t kGroupRoomSide = 7;
// Both limits are exclusive: a room qualifies with fewer than two exits and with each side under
// seven cells.
constexpr int32_t kGroupRoomExits = 2;
// A wandering group keeps this far from where the hero comes in, redrawing its spot this often at most.
constexpr float kVisitorEntryDistance = 42.0f;
constexpr int32_t kVisitorSpotDraws = 100;
// The equipment slots a monster's gear is tried in.
constexpr int32_t kSecondWeaponSlot = 2;
constexpr int32_t kWeaponSlot = 3;
constexpr int32_t kShieldSlot = 4;

// A roll below n: RandomInt(0, 100) < n, compared in floating point where n is a product.
bool Roll(float n)
{
    return static_cast<float>(RandomInt(0, 100)) < n;
}

// PerMille(50) holds for rolls 0 to 49, about one in twenty.
bool PerMille(float n)
{
    return static_cast<float>(RandomInt(0, 1000)) < n;
}

// The template the table picks from the list it was filled from; null for an empty list, where the pick
// would name an entry that does not exist.
template <class T> const T* PickFrom(WeightedTable& table, const std::vector<T*>& list)
{
    if (list.empty())
        return nullptr;
    const int index = table.Pick();
    // The index means something only for the list the table was filled from. One beyond the end
    // gives null, which callers treat as nothing to place.
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<size_t>(index)];
}

bool IsType(const Item& item, ItemType type)
{
    return item.type == static_cast<int32_t>(type);
}

bool IsEvil(const MonsterTemplate& t)
{
    return t.alignment == static_cast<int32_t>(Alignment::Evil);
}

// The level of a loot or monster roll r: ceil(r x factor) + offset, at least 1.
int32_t ScaledLevel(float r, int32_t difficulty)
{
    const int32_t d = DifficultyIndex(difficulty);
    // Only the product is rounded up. With a factor of 1.5 and an offset of 2, a roll of 5 gives
    // ceil(7.5) + 2 = 10.
    const int32_t level =
        static_cast<int32_t>(std::ceil(r * LevelFactorByDifficulty[d]) + LevelOffsetByDifficulty[d]);
    return std::max(level, 1);
}

// Unique with the names when asked and there are names to give, else plain magic.
void Enchant(Item& item, const NameGenerator* names, bool unique, int32_t uniqueLevel, bool uniquePenalties,
             int32_t magicLevel, bool magicPenalties)
{
    // When a unique is asked for but there are no names, the item gets plain magic at magicLevel
    // with the magic penalties; uniqueLevel is then not used.
    if (unique && names)
        item.MakeUnique(*names, uniqueLevel, uniquePenalties, -1);
    else
        item.AddRandomMagic(magicLevel, magicPenalties, -1);
}

// The lists population draws from, each the one its spawn table was filled from.
struct Lists
{
    // Binds references and copies nothing, so a Lists must not outlive its database. Both users
    // build one for a single run.
    explicit Lists(const ItemDatabase& database)
        : goods(database.takeableGoods),
          containers(database.byCategory[static_cast<size_t>(ItemCategory::Container)]),
          weapons(database.byCategory[static_cast<size_t>(ItemCategory::Weapon)]),
          fixtures(database.byCategory[static_cast<size_t>(ItemCategory::Fixture)]),
          potions(database.byType[static_cast<size_t>(ItemType::Potion)]),
          shields(database.byType[static_cast<size_t>(ItemType::Shield)])
    {
    }
    // lootTable, deepLootTable and jewelTable all pick by index into this list.
    const std::vector<ItemTemplate*>& goods;
    // containerTable and chestTable both index this list; they differ in their weights, not in
    // what the numbers refer to.
    const std::vector<ItemTemplate*>& containers;
    const std::vector<ItemTemplate*>& weapons;
    const std::vector<ItemTemplate*>& fixtures;
    const std::vector<ItemTemplate*>& potions;
    const std::vector<ItemTemplate*>& shields;
};
} // namespace

// The body of population, with the loot level and the factor of the chances that every step shares.
class LevelPopulation
{
  public:
    LevelPopulation(Level& level, const ItemDatabase& database)
        : level(level), lists(database), names(level.services.names), d(DifficultyIndex(level.difficulty)),
          f(ItemDepthFactorByDifficulty[d]),
          loot(ScaledLevel(static_cast<float>(level.depth), level.difficulty))
    {
    }

    // The order of the steps is also the order of the random draws. Swapping two of them, or
    // adding a draw to one, changes all that follows for the same seed.
    void Run()
    {
        PlaceFixtures();
        PlaceClusters();
        // At a loot level of 7 a pile holds 7 to 28 gold.
        const int32_t piles = RandomInt(0, 10);
        for (int32_t n = 0; n < piles; ++n)
            level.CreateGold(RandomInt(loot, 4 * loot), level.FindRandomFreePosition());
        // Drawn before the list is checked, so a database without potions uses up the same roll.
        const int32_t potions = RandomInt(2, 5);
        if (!lists.potions.empty())
            for (int32_t n = 0; n < potions; ++n)
                if (const ItemTemplate* t = PickFrom(level.tables.potionTable, lists.potions))
                    level.CreateItem(*t, level.FindRandomFreePosition());
        PlaceRoomGroups();
    }

  private:
    void PlaceFixtures()
    {
        if (lists.fixtures.empty() || !Roll(75))
            return;
        const int32_t count = RandomInt(1, 3);
        for (int32_t n = 0; n < count; ++n)
            if (const ItemTemplate* t = PickFrom(level.tables.fixtureTable, lists.fixtures))
                level.CreateItem(*t, level.FindRoomInteriorSpot());
    }

    void PlaceClusters()
    {
        if (lists.containers.empty())
            return;
        // The number of clusters grows with the maze: 40 by 30 cells make an area of 1200 and so
        // 30 to 40 clusters.
        const int32_t area = level.geometry.maze->width * level.geometry.maze->height;
        const int32_t clusters = RandomInt(area / 40, area / 30);
        for (int32_t n = 0; n < clusters; ++n)
        {
            Vec3 spot = Roll(70) ? level.FindWallSpot() : level.FindRandomFreePosition();
            std::vector<const ItemTemplate*> members;
            // Four clusters in five are a heap of one to three containers around the spot. The
            // others are a single chest, which half the time is given a new spot in the open,
            // whatever was drawn before.
            if (Roll(80))
            {
                const int32_t heap = RandomInt(1, 3);
                for (int32_t k = 0; k < heap; ++k)
                    members.push_back(PickFrom(level.tables.containerTable, lists.containers));
            }
            else
            {
                members.push_back(PickFrom(level.tables.chestTable, lists.containers));
                if (Roll(50))
                    spot = level.FindRandomFreePosition();
            }
            // A pick that found no template is null and simply makes the cluster smaller. Each
            // member gets its own clear spot within 5 of the cluster's.
            for (const ItemTemplate* t : members)
                if (t)
                    Fill(*level.CreateItem(*t, level.FindClearSpotNear(spot, 0.0f, 5.0f)));
        }
    }

    // Only the type Container gets the sparse filling; everything else in the category, weapon
    // racks included, goes to FillChest.
    void Fill(Item& item)
    {
        if (IsType(item, ItemType::Container))
            FillContainer(item);
        else
            FillChest(item);
    }

    void FillContainer(Item& item)
    {
        // At loot levels 1 and 2 containers carry no trap. The level is compared first, so no roll
        // is drawn there.
        if (loot > 2 && Roll(10))
            item.SetTrap(Roll(80) ? 1 : 2);
        const int32_t rolls = RandomInt(0, 2);
        for (int32_t n = 0; n < rolls; ++n)
        {
            // One roll decides the content: 0 to 14 is gold, 15 to 24 an item, the rest nothing.
            // Together with the chance of no rolls at all, many containers stay empty.
            const int32_t r = RandomInt(0, 100);
            if (r < 15)
                item.AddGoldContent(RandomInt(loot, 4 * loot));
            else if (r < 25)
                if (const ItemTemplate* t = PickFrom(level.tables.lootTable, lists.goods))
                    item.AddTemplateContent(*t);
        }
    }

    // Gold of the content level when the roll asked for it (never in a weapon rack), else a weapon for a
    // rack and loot for any other; null for gold or when no template is to be had.
    Item* AddContent(Item& holder, bool rack, bool gold, int32_t contentLevel)
    {
        // A rack ignores the wish for gold and takes a weapon instead, so gold rolls still fill
        // its places.
        if (gold && !rack)
        {
            holder.AddGoldContent(RandomInt(contentLevel, 4 * contentLevel));
            return nullptr;
        }
        const ItemTemplate* t = rack ? PickFrom(level.tables.weaponTable, lists.weapons)
                                     : PickFrom(level.tables.lootTable, lists.goods);
        return t ? holder.AddTemplateContent(*t) : nullptr;
    }

    // A weapon rack or a chest; a large chest holds more, and better.
    void FillChest(Item& item)
    {
        const bool rack = IsType(item, ItemType::WeaponRack);
        if (!rack && loot > 2 && Roll(6))
            item.SetTrap(Roll(80) ? 4 : 2);
        const bool large = IsType(item, ItemType::ChestLarge);
        const int32_t c = large ? loot + 2 : loot;
        // Stays 0 for a type not listed below, which leaves that container empty.
        int32_t contents = 0;
        if (rack)
            contents = RandomInt(1, 2);
        else if (IsType(item, ItemType::ChestSmall))
            contents = RandomInt(0, 1);
        else if (IsType(item, ItemType::ChestMedium))
            contents = RandomInt(0, 2);
        else if (large)
            contents = RandomInt(2, 5);
        for (int32_t n = 0; n < contents; ++n)
        {
            // The same roll chooses between gold and an item and then sets the item's quality. In
            // a chest an item therefore comes with a roll of 55 or more, while a rack's weapon may
            // have any.
            const int32_t r = RandomInt(0, 100);
            Item* added = AddContent(item, rack, r < 55, c);
            if (!added)
                continue;
            Item& content = *added;
            // With f at 1, rolls of 87 to 98 give magic and higher ones a unique. With f at 1.2, a
            // roll of 72 gives 86.4 and is already magic, and 82 gives 98.4 and is unique.
            const float v = static_cast<float>(r) * f;
            if (v > 86.0f)
                Enchant(content, names, v > 98.0f, c, true, c, true);
            if (PerMille(f * 50.0f))
                content.RollGrade(d);
            // This must follow the enchanting, which decides whether the item is unique and so
            // barred from sockets.
            if (Roll(f * 12.0f) && !content.unique)
                content.RollSockets(false);
        }
    }

    // For each small dead-end room the whole maze is walked and the cells of that room are tried
    // one by one, so a single room can receive several groups.
    void PlaceRoomGroups()
    {
        const Maze& maze = *level.geometry.maze;
        const float t = level.geometry.tileWidth;
        for (int32_t room = 0; room < maze.roomCount; ++room)
        {
            const size_t i = static_cast<size_t>(room);
            // The three room arrays are read in parallel. If one is shorter than roomCount, the
            // walk stops before reading past its end.
            if (i >= maze.roomExits.size() || i >= maze.roomWidths.size() || i >= maze.roomHeights.size())
                break;
            if (maze.roomExits[i] >= kGroupRoomExits || maze.roomWidths[i] >= kGroupRoomSide ||
                maze.roomHeights[i] >= kGroupRoomSide || !Roll(70))
                continue;
            for (int32_t y = 0; y < maze.height; ++y)
                for (int32_t x = 0; x < maze.width; ++x)
                    if (Roll(70) && !maze.HasProp(x, y) && maze.GetRoomId(x, y) == room &&
                        maze.GetLevel(x, y) == 0)
                        PlaceGroup(
                            {(static_cast<float>(x) + 0.5f) * t, 0.0f, -(static_cast<float>(y) + 0.5f) * t});
        }
    }

    // Monster, gold, jewel and container are rolled independently, so a group may hold all of them
    // or nothing.
    void PlaceGroup(const Vec3& centre)
    {
        if (Roll(40))
        {
            // With f at 1 this is a chance of 10 in 1000, or one monster in a hundred.
            const bool boss = static_cast<float>(GameRand() % 1000) < f * 10.0f;
            const std::vector<MonsterTemplate*>& monsters =
                level.services.monsterTemplates ? level.services.monsterTemplates->allTemplates : noMonsters;
            const MonsterTemplate* t =
                PickFrom(boss ? level.tables.deepMonsterTable : level.tables.monsterTable, monsters);
            // A pick that is not evil is dropped and not drawn again, so fewer than the 40 in a
            // hundred get a monster.
            if (t && IsEvil(*t))
            {
                Character* m = level.CreateCharacter(*t, level.FindClearSpotNear(centre, 0.0f, 15.0f));
                // The leader is scaled and outfitted before its minions are made. SpawnMinions
                // scales each minion itself and reads the leader's position for where to put it.
                level.ScaleMonster(*t, *m, boss);
                level.SpawnMinions(*t, *m);
                if (Roll(50) && !boss)
                    m->combat.dropsEverything = false;
            }
        }
        const int32_t piles = RandomInt(0, 4);
        // These piles hold 2 to 8 times the loot level, twice the range of those that Run scatters
        // over the level.
        for (int32_t n = 0; n < piles; ++n)
            level.CreateGold(RandomInt(2 * loot, 8 * loot), level.FindFreePositionNear(centre, 6.0f));
        if (Roll(30))
            if (const ItemTemplate* t = PickFrom(level.tables.jewelTable, lists.goods))
            {
                Item& jewel = *level.CreateItem(*t, level.FindClearSpotNear(centre, 0.0f, 5.0f));
                // With f at 1 a roll of 76 or more makes the jewel magic; a larger f lowers that
                // mark.
                if (static_cast<float>(RandomInt(0, 100)) * f > 75.0f)
                    jewel.AddRandomMagic(loot, true, -1);
            }
        if (Roll(50))
            if (const ItemTemplate* t = DrawFrom(lists.containers))
                FillGroupContainer(*level.CreateItem(*t, level.FindClearSpotNear(centre, 0.0f, 5.0f)));
    }

    // Gold takes rolls below 75 except in a rack, so an item in any other container has a roll of
    // at least 75 and is enchanted without fail, as a unique above 95. A rack's weapons stay plain
    // up to 65.
    void FillGroupContainer(Item& item)
    {
        const bool rack = IsType(item, ItemType::WeaponRack);
        const int32_t contents = RandomInt(1, 3);
        for (int32_t n = 0; n < contents; ++n)
        {
            const int32_t r = RandomInt(0, 100);
            Item* added = AddContent(item, rack, r < 75, loot);
            if (!added)
                continue;
            Item& content = *added;
            if (r > 65)
                Enchant(content, names, r > 95, loot, true, loot, true);
            if (Roll(f * 17.0f) && !content.unique)
                content.RollSockets(false);
            if (PerMille(f * 30.0f))
                content.RollGrade(d);
        }
    }

    Level& level;
    Lists lists;
    const NameGenerator* names;
    // Gives PlaceGroup something to refer to when there is no template set. PickFrom then sees an
    // empty list and returns null.
    const std::vector<MonsterTemplate*> noMonsters;
    // Must stay declared before f: members are set up in the order of declaration, and f is looked
    // up with d.
    int32_t d;
    float f;
    int32_t loot;
};

void Level::Populate()
{
    // These checks carry the whole run: the cluster and room steps use the maze without testing it
    // again. A town, at depth 0, gets nothing from here.
    if (depth <= 0 || !geometry.maze || !services.itemTemplates)
        return;
    LevelPopulation(*this, *services.itemTemplates).Run();
}

void Level::ScaleMonster(const MonsterTemplate& source, Character& monster, bool boss)
{
    // The monster may be up to two depths weaker than the level: at depth 10 the roll is 8 to 10,
    // at depth 2 it is 1 or 2.
    int32_t r = RandomInt(std::max(depth - 2, 1), depth);
    if (depth <= 1 && r > 2)
        r = 2;
    const int32_t level = ScaledLevel(static_cast<float>(r), difficulty);
    // Without a name generator a boss is scaled like any other monster and gets no random name.
    if (boss && services.names)
        monster.RaiseToLevelWithRandomName(*services.names, level, false);
    else
        monster.ScaleStatsToLevel(level);
    // OutfitMonster takes no boss flag but reads identity.isBoss from the monster, so it runs
    // after the raise, which may change the monster.
    OutfitMonster(source, monster);
}

namespace
{
// The gear one slot of a monster gets, and how it is enchanted.
struct GearRule
{
    // Item names from the monster's template. A name found this way skips the tables and the
    // plainChance test.
    const std::vector<std::string>* preferred;
    // The preferred list is tried with RandomInt(0, 100) below 50 instead of rand() % 1000 below 500.
    bool preferByRoll;
    // Both tables must have been filled from list, as their picks are used as indices into it.
    WeightedTable* bossTable;
    WeightedTable* table;
    const std::vector<ItemTemplate*>* list;
    // A plain monster takes from `table` with its slot roll below this.
    int32_t plainChance;
    // Magic with a roll above the first, for a boss above the second (-1: always).
    int32_t magicAbove;
    int32_t bossMagicAbove;
    // The plain magic of a boss may carry penalties too.
    bool bossPenalties;
    // Out of a hundred; gradeChance below is out of a thousand.
    int32_t socketChance;
    int32_t gradeChance;
};
} // namespace

// Fills the purse first, then adds general loot, a boss's extra piece and gear for the free slots,
// and equips at the end. What is not equipped stays in the inventory.
void Level::OutfitMonster(const MonsterTemplate& source, Character& monster)
{
    // Unlike the monster's own level, its gear may come from up to three depths further down: at
    // depth 10 the roll is 8 to 13. At depth 1 it is held to 2.
    int32_t r = RandomInt(std::max(depth - 2, 1), depth + 3);
    if (depth == 1 && r > 2)
        r = 2;
    const int32_t d = DifficultyIndex(difficulty);
    const float f = ItemDepthFactorByDifficulty[d];
    // With r at 9 and f at 1.2, 10.8 is rounded up to item level 11.
    const int32_t itemLevel = static_cast<int32_t>(std::ceil(static_cast<float>(r) * f));
    const bool boss = monster.identity.isBoss;
    const bool mimic = monster.identity.isMimic;
    // A boss's ten extra levels count for plain magic only; uniques are made at itemLevel.
    const int32_t magicLevel = boss ? itemLevel + 10 : itemLevel;
    const NameGenerator* names = services.names;

    if (Roll(5))
        monster.AddGold(static_cast<uint32_t>(RandomInt(itemLevel, 4 * itemLevel)));
    if (mimic)
        for (int32_t n = 0; n < 3; ++n)
            monster.AddGold(static_cast<uint32_t>(RandomInt(2 * itemLevel, 15 * itemLevel)));
    const ItemDatabase* database = services.itemTemplates;
    // Gold needs no templates, so a monster has its purse even when there is no item database.
    if (!database)
        return;
    const Lists lists(*database);
    // Hands the monster a new item of the template; null when there is none, or when it was a gold pile,
    // which goes into the purse and is gone.
    const auto give = [&](const ItemTemplate* t) -> Item*
    {
        if (!t)
            return nullptr;
        std::unique_ptr<Item> item = Item::CreateFromTemplate(services, *t);
        // Read before the move, because a gold pile is gone once it has been picked up and its
        // pointer must not be handed back.
        const bool gold = item->type == static_cast<int32_t>(ItemType::Gold);
        Item* given = item.get();
        monster.PickUpItem(std::move(item), *this);
        return gold ? nullptr : given;
    };

    // A mimic gets this piece whatever the roll, but the roll is still drawn for it.
    if (Roll(5) || mimic)
        if (Item* item = give(PickFrom(tables.lootTable, lists.goods)))
        {
            const int32_t roll = RandomInt(0, 100);
            // With f at 1 a common monster needs 91 or more for an enchanted piece; a boss needs
            // 51, whatever f is.
            if (static_cast<float>(roll) * f > 90.0f || (boss && roll > 50))
            {
                const bool unique = static_cast<float>(RandomInt(0, 100)) * f > 80.0f;
                // Penalties are allowed for common monsters and ruled out for bosses.
                Enchant(*item, names, unique, itemLevel, !boss, magicLevel, !boss);
            }
            if (Roll(f * 8.0f) && !item->unique)
                item->RollSockets(false);
            if (PerMille(f * 50.0f))
                item->RollGrade(d);
        }
    if (boss)
    {
        monster.AddGold(static_cast<uint32_t>(RandomInt(4 * depth, 10 * depth)));
        if (Item* item = give(PickFrom(tables.deepLootTable, lists.goods)))
        {
            // A boss's extra piece is enchanted in each case; the roll only decides whether it is
            // a unique.
            Enchant(*item, names, RandomInt(0, 100) > 95, itemLevel, false, magicLevel, false);
            if (Roll(15) && !item->unique)
                item->RollSockets(false);
            if (PerMille(50))
                item->RollGrade(d);
        }
    }

    // At depth 10 a boss may use preferred items from depth 20 and above, a common monster those
    // from 10 and above. Picks from the tables are not checked against this limit.
    const int32_t depthLimit = boss ? 5 + static_cast<int32_t>(1.5f * static_cast<float>(depth)) : depth;
    Inventory& inventory = *monster.inventory;
    const auto outfit = [&](const GearRule& rule)
    {
        // Drawn at the start even when a preferred item or a boss makes it needless, so those
        // cases do not shift the later draws.
        const int32_t slotRoll = RandomInt(0, 100);
        const ItemTemplate* t = nullptr;
        if (!rule.preferred->empty() && (rule.preferByRoll ? Roll(50) : GameRand() % 1000 < 500))
        {
            const std::string& name = (*rule.preferred)[static_cast<size_t>(
                RandomInt(0, static_cast<int>(rule.preferred->size()) - 1))];
            const ItemTemplate* found = database->FindByName(name);
            // A preferred item that is unknown or lies too deep leaves t null, and the slot falls
            // through to the tables.
            if (found && found->minDepth <= depthLimit)
                t = found;
        }
        if (!t && !rule.list->empty())
        {
            // A boss skips slotRoll and picks from its own table each time, while a common monster
            // may leave the slot without gear.
            if (boss)
                t = PickFrom(*rule.bossTable, *rule.list);
            else if (slotRoll < rule.plainChance)
                t = PickFrom(*rule.table, *rule.list);
        }
        Item* item = give(t);
        if (!item)
            return;
        const int32_t magicRoll = RandomInt(0, 100);
        // For the first weapon a common monster needs a roll above 90 and a boss one above 60. The
        // second weapon's -1 lets a boss pass with any roll.
        if (magicRoll > rule.magicAbove || (boss && magicRoll > rule.bossMagicAbove))
            Enchant(*item, names, RandomInt(0, 100) > 90, itemLevel, !boss, magicLevel,
                    rule.bossPenalties || !boss);
        if (Roll(static_cast<float>(rule.socketChance)) && !item->unique)
            item->RollSockets(false);
        if (PerMille(static_cast<float>(rule.gradeChance)))
            item->RollGrade(d);
    };

    // The numbers follow the fields of GearRule by position: plain chance 70, magic above 90, for
    // a boss above 60, no boss penalties, sockets 15 in a hundred, grade 50 in a thousand. A field
    // added in the middle would shift them in all three calls.
    if (inventory.IsSlotAvailable(kWeaponSlot))
        outfit({&source.preferredWeapons, false, &tables.deepWeaponTable, &tables.weaponTable, &lists.weapons,
                70, 90, 60, false, 15, 50});
    if (source.dualWielding && inventory.IsSlotAvailable(kSecondWeaponSlot))
        outfit({&source.preferredWeapons, true, &tables.deepWeaponTable, &tables.weaponTable, &lists.weapons,
                80, 90, -1, true, 3, 20});
    // The last draw is made for dual wielders alone; about half of them are given a shield as
    // well.
    if (inventory.IsSlotAvailable(kShieldSlot) && (!source.dualWielding || GameRand() % 1000 >= 500))
        outfit({&source.preferredShields, false, &tables.deepShieldTable, &tables.shieldTable, &lists.shields,
                50, 90, 50, false, 3, 50});
    // Gear handed out above may still lie in the inventory. Equipping waits until all of it is
    // there, and a second weapon needs the separate call below.
    inventory.AutoEquipAll(*this, true);
    if (source.dualWielding)
        inventory.AutoEquipOffhandWeapon(*this, true);
}

// Returns how many minions were made, which AddVisitors takes off the number it still has to
// place. Minions get none of their own, so a template that names itself does not recurse.
int32_t Level::SpawnMinions(const MonsterTemplate& source, Character& leader)
{
    const MonsterTemplateSet* monsters = services.monsterTemplates;
    if (!monsters)
        return 0;
    int32_t count = 0;
    // Names, minimums and maximums are parallel lists; the shortest decides, so none is read past
    // its end.
    const size_t entries =
        std::min({source.minionNames.size(), source.minionMinimums.size(), source.minionMaximums.size()});
    for (size_t e = 0; e < entries; ++e)
    {
        const int32_t n = RandomInt(source.minionMinimums[e], source.minionMaximums[e]);
        for (int32_t k = 0; k < n; ++k)
        {
            const MonsterTemplate* t = monsters->FindByName(source.minionNames[e]);
            // An unknown name is skipped and not counted, so the result can be lower than the
            // numbers drawn.
            if (!t)
                continue;
            ++count;
            // The search begins within 12 of the leader but widens when that ground is full, so in
            // tight places a minion may stand farther off.
            Character* minion = CreateCharacter(*t, FindFreePositionNear(leader.placement.position, 12.0f));
            ScaleMonster(*t, *minion, false);
            leader.AddMinion(minion);
            // Loot belongs to the leader: both drop flags are cleared, although ScaleMonster has
            // given the minion gear to fight with.
            minion->combat.dropsLoot = false;
            minion->combat.dropsEverything = false;
        }
    }
    return count;
}

void Level::AddVisitors()
{
    // Counted before the checks below, so calls that add nobody are included.
    ++counters.visitorCalls;
    const MonsterTemplateSet* monsters = services.monsterTemplates;
    if (depth <= 0 || !geometry.maze || !monsters || monsters->allTemplates.empty())
        return;
    // The merchants are made before the characters are counted, so each one leaves room for one
    // monster fewer.
    if (RandomFloat(0.0f, 100.0f) < 30.0f)
        if (const MonsterTemplate* t = monsters->FindByName(kTravelingMerchant))
            CreateMerchant(*t, FindRoomInteriorSpot(), MerchantKinds::kTraveling, depth);
    if (RandomFloat(0.0f, 100.0f) <= 20.0f)
        if (const MonsterTemplate* t = monsters->FindByName(kFishMerchant))
            CreateMerchant(*t, FindRoomInteriorSpot(), MerchantKinds::kFish, depth);

    const Vec3 entry = EntryPosition();
    const int32_t area = geometry.maze->width * geometry.maze->height;
    // A maze of 40 by 30 cells aims at 40 to 60 characters in all.
    const int32_t target = RandomInt(area / 30, area / 20);
    int32_t present = 0;
    // Counts the whole list whatever a character's side or state, companions and merchants
    // included.
    for (auto* node = contents.characters.Head(); node; node = node->next)
        ++present;
    // Zero or negative when the level is full enough, and then the loop below does not run.
    const int32_t wanted = target - present;
    const float bossChance = MonsterDepthFactorByDifficulty[DifficultyIndex(difficulty)] * 10.0f;
    const std::vector<MonsterTemplate*>& list = monsters->allTemplates;
    // Each round uses up one place even when the pick is dropped, so the loop ends whatever the
    // tables return. Minions are added on top: a leader with four uses five places. Extra members
    // of a group are not counted.
    for (int32_t counter = 0; counter < wanted; ++counter)
    {
        const bool boss = static_cast<float>(GameRand() % 1000) < bossChance;
        const MonsterTemplate* t = PickFrom(boss ? tables.deepMonsterTable : tables.monsterTable, list);
        if (!t || !IsEvil(*t))
            continue;
        int32_t members = 1;
        // Only ordinary monsters without minions come as a pack of two to four. The roll is drawn
        // first, so it is used up for the others as well.
        if (Roll(10) && t->minionNames.empty() && !boss)
            members = RandomInt(2, 4);
        Vec3 spot = FindRandomFreePosition();
        // After the last redraw the spot is used even if it is still near the entry; a small maze
        // may have none farther away. Members scatter up to 15 around it and so may stand somewhat
        // closer than the spot.
        for (int32_t draw = 0;
             draw < kVisitorSpotDraws && HorizontalDistance(spot, entry) < kVisitorEntryDistance; ++draw)
            spot = FindRandomFreePosition();
        for (int32_t k = 0; k < members; ++k)
        {
            Character* m = CreateCharacter(*t, FindClearSpotNear(spot, 0.0f, 15.0f));
            ScaleMonster(*t, *m, boss);
            counter += SpawnMinions(*t, *m);
            // About six in ten ordinary monsters have the flag cleared; for a boss the roll is
            // drawn but has no effect.
            if (Roll(60) && !boss)
                m->combat.dropsEverything = false;
        }
    }
}
