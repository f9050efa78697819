// The eighteen spawn tables of a level's depth and difficulty. Each table's indexes are positions in the
// template list it was filled from: the monster set's templates, or the item list named beside the table.
#include "world/level/Level.h"

#include "data/CharacterTypes.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "world/level/Difficulty.h"

#include <algorithm>
#include <cmath>

namespace
{
// Fills the level's weighted tables from the loaded templates. The level's depth is first scaled
// by difficulty, separately for items and monsters, and each template is then tested against that
// depth and entered with a weight that falls as its rarity rises. Most item tables go through Fill
// with a different list and test; monsters, fish and merchant gems have loops of their own because
// their weights or conditions differ. An entry is a position in the list it came from, so a draw
// must be looked up in that same list. Nothing here clears a table beforehand.
constexpr int32_t kMaxItemDepth = 100;
// The deep monster test looks two depths further, so with this cap it reaches 100 at most.
constexpr int32_t kMaxMonsterDepth = 98;
// A town has no fish of its own depth; its fishing holes draw from this one.
constexpr int32_t kTownFishingDepth = 3;
constexpr int32_t kNearDepthReach = 11;
constexpr int32_t kDeeperWeaponReach = 5;

int32_t ScaledDepth(int32_t depth, float factor, int32_t cap)
{
    // Rounds up and then caps: depth 5 at a factor of 1.5 gives 8, and depth 80 gives 120, cut to
    // an item cap of 100. Depth 0 stays 0, which the fishing rule below relies on.
    const float scaled = std::ceil(static_cast<float>(depth) * factor);
    return static_cast<int32_t>(std::min(scaled, static_cast<float>(cap)));
}

int32_t Weight(int32_t rarity)
{
    // Rarity 990 gives weight 10; 1000 or more gives zero or less, which keeps a template out.
    return 1000 - rarity;
}

bool Covers(const ItemTemplate& t, int32_t depth)
{
    return t.minDepth <= depth && depth <= t.maxDepth;
}

bool IsType(const ItemTemplate& t, ItemType type)
{
    return t.type == static_cast<int32_t>(type);
}

bool IsCategory(const ItemTemplate& t, ItemCategory category)
{
    return t.category == static_cast<int32_t>(category);
}

// Enters every template of the list that passes the test with its rarity weight, when that is positive.
template <class Test> void Fill(WeightedTable& table, const std::vector<ItemTemplate*>& list, Test test)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const ItemTemplate& t = *list[i];
        if (Weight(t.rarity) > 0 && test(t))
            table.SetWeight(static_cast<int>(i), Weight(t.rarity));
    }
}
} // namespace

void Level::BuildSpawnTables(int32_t heroLevel)
{
    const int32_t d = DifficultyIndex(difficulty);
    const int32_t itemDepth = ScaledDepth(depth, ItemDepthFactorByDifficulty[d], kMaxItemDepth);
    const int32_t monsterDepth = ScaledDepth(depth, MonsterDepthFactorByDifficulty[d], kMaxMonsterDepth);
    const auto inRange = [itemDepth](const ItemTemplate& t) { return Covers(t, itemDepth); };
    // At depth 10 a template that begins at 21 is within reach and one that begins at 22 is not;
    // one that ended at 9 is out as well.
    const auto inReach = [itemDepth](const ItemTemplate& t)
    { return t.minDepth <= itemDepth + kNearDepthReach && t.maxDepth >= itemDepth; };
    // Only the two depths themselves count, not those between. At depth 10 a range of 12 to 20
    // passes through depth 15, while 11 to 14 fails.
    const auto inDeeperReach = [itemDepth](const ItemTemplate& t)
    { return Covers(t, itemDepth) || Covers(t, itemDepth + kDeeperWeaponReach); };

    if (const MonsterTemplateSet* monsters = services.monsterTemplates)
    {
        const std::vector<MonsterTemplate*>& list = monsters->allTemplates;
        for (size_t i = 0; i < list.size(); ++i)
        {
            const MonsterTemplate& t = *list[i];
            const int32_t weight = Weight(t.rarity);
            if (weight <= 0 || t.alignment != static_cast<int32_t>(Alignment::Evil))
                continue;
            if (t.minimumDepth <= monsterDepth && monsterDepth <= t.maximumDepth)
                tables.monsterTable.SetWeight(static_cast<int>(i), weight);
            // The template must cover both of the next two depths. At depth 10 a range of 11 to 12
            // enters this table only, and a range of 5 to 11 enters only the one above.
            if (t.minimumDepth <= monsterDepth + 1 && t.maximumDepth >= monsterDepth + 2)
                tables.deepMonsterTable.SetWeight(static_cast<int>(i), weight);
        }
    }

    const ItemDatabase* database = services.itemTemplates;
    // Without item templates the monster tables are still filled and the item tables are left
    // untouched.
    if (!database)
        return;
    const auto& byType = database->byType;
    const auto& byCategory = database->byCategory;
    std::vector<ItemTemplate*> all;
    all.reserve(database->all.size());
    for (const auto& t : database->all)
        all.push_back(t.get());
    const std::vector<ItemTemplate*>& containers = byCategory[static_cast<size_t>(ItemCategory::Container)];
    const std::vector<ItemTemplate*>& weapons = byCategory[static_cast<size_t>(ItemCategory::Weapon)];
    const std::vector<ItemTemplate*>& shields = byType[static_cast<size_t>(ItemType::Shield)];
    const std::vector<ItemTemplate*>& goods = database->takeableGoods;

    Fill(tables.potionTable, byType[static_cast<size_t>(ItemType::Potion)], inRange);
    // The container category is split by type: plain containers go here and everything else in it
    // goes to the chest table, so no template lands in both.
    Fill(tables.containerTable, containers,
         [&](const ItemTemplate& t) { return IsType(t, ItemType::Container) && inRange(t); });
    Fill(tables.chestTable, containers,
         [&](const ItemTemplate& t) { return !IsType(t, ItemType::Container) && inRange(t); });

    // Rewards follow the hero's level and not the depth. At level 5 the bounds are 13 and 18, and
    // a template must cover that whole span.
    const int32_t rewardLow = 2 * heroLevel + 3;
    const int32_t rewardHigh = 2 * heroLevel + 8;
    Fill(tables.questRewardTable, all,
         [&](const ItemTemplate& t)
         {
             const bool gear = IsCategory(t, ItemCategory::Weapon) || IsCategory(t, ItemCategory::Armor) ||
                               IsCategory(t, ItemCategory::Jewellery);
             return gear && !t.unique && t.minDepth <= rewardLow && t.maxDepth >= rewardHigh;
         });
    Fill(tables.lootTable, goods, inRange);
    Fill(tables.deepLootTable, goods, inReach);
    Fill(tables.deepWeaponTable, weapons, inDeeperReach);
    Fill(tables.weaponTable, weapons, inRange);
    Fill(tables.fixtureTable, byCategory[static_cast<size_t>(ItemCategory::Fixture)], inRange);
    Fill(tables.armorTable, byCategory[static_cast<size_t>(ItemCategory::Armor)], inRange);
    Fill(tables.shieldTable, shields, inRange);
    Fill(tables.deepShieldTable, shields, inDeeperReach);

    const int32_t fishingDepth = itemDepth == 0 ? kTownFishingDepth : itemDepth;
    for (size_t i = 0; i < all.size(); ++i)
    {
        const ItemTemplate& t = *all[i];
        // Fish are weighted by their own rarity and depth range, which is why Fill is not used.
        // The test against 1000 keeps the weight positive.
        if (t.fishingRarity < 1000 && t.minFishingDepth <= fishingDepth && fishingDepth <= t.maxFishingDepth)
            tables.fishTable.SetWeight(static_cast<int>(i), Weight(t.fishingRarity));
    }

    Fill(tables.jewelTable, goods,
         [&](const ItemTemplate& t)
         { return inRange(t) && (IsType(t, ItemType::Gem) || IsCategory(t, ItemCategory::Jewellery)); });
    Fill(tables.gemTable, goods,
         [&](const ItemTemplate& t) { return inRange(t) && IsType(t, ItemType::Gem); });

    // Merchant gem stock reaches eleven depths further and halves the rarity, so a gem too rare to be found
    // on the floor can still be bought before its depth; one already in range keeps the plain rule.
    for (size_t i = 0; i < goods.size(); ++i)
    {
        const ItemTemplate& t = *goods[i];
        if (!IsType(t, ItemType::Gem) || !inReach(t))
            continue;
        // A gem of rarity 1200 is kept out while in range, but enters with weight 400 while its
        // depth is still ahead.
        if (inRange(t) && Weight(t.rarity) <= 0)
            continue;
        // The halving also applies to gems in range: rarity 600 weighs 700 here and 400 in the gem
        // table. From rarity 2000 on nothing is entered.
        const int32_t weight = 1000 - t.rarity / 2;
        if (weight > 0)
            tables.gemStockTable.SetWeight(static_cast<int>(i), weight);
    }
}
