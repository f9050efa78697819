/*
 * Checks what each kind of merchant stocks, in which order, and how strong the random magic on the
 * stock is. A test first loads content, either the sample set or a few templates written to disk,
 * which fills the services with databases and picks the trader's template. It then seeds the
 * generator, builds a level, creates a merchant in it and reads the stock back out of his
 * inventory. Content has to be loaded before the level and the merchant are made, and the stock
 * pointers are good only while the merchant's inventory holds those items.
 */
#include "world/level/Level.h"

#include "characters/CharacterTables.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "platform/core/Random.h"
#include "tests/world/level/LevelFixtures.h"
#include "tools/content/ContentTree.h"
#include "tools/content/Modules.h"
#include "tools/formats/BlockTextWriter.h"
#include "world/level/LevelStock.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using formats::BlockTextWriter;

namespace
{
// One item template for the fixture's item file. The type is the keyword as the file spells it,
// which is also the key that counting by type returns.
struct StockSpec
{
    const char* name;
    const char* type;
    int merchantMinimum;
    bool purchaseable;
    bool artifact;
};

bool IsCategory(const Item& item, ItemCategory category)
{
    return item.category == static_cast<int32_t>(category);
}

bool IsType(const Item& item, ItemType type)
{
    return item.type == static_cast<int32_t>(type);
}

// Owns the databases that the shared services refer to by raw pointer, so they live as long as the
// fixture or until the next load replaces them.
class MerchantTest : public LevelTest
{
  protected:
    void LoadSample()
    {
        // The content is built into the test's own folder, where the databases are then opened by
        // relative path.
        content::ContentTree tree(world.folder.Path());
        content::BuildTemplateContent(tree);
        content::BuildTextContent(tree);
        ASSERT_TRUE(tree.Ok());
        Use("Smith Harl");
    }

    // Every template takeable, with its merchant window starting at the minimum; and a trader to make.
    void LoadFixture(const std::vector<StockSpec>& specs)
    {
        BlockTextWriter file;
        for (const StockSpec& s : specs)
        {
            file.Open("ITEM")
                .Line("NAME", s.name)
                .Line("TYPE", s.type)
                .Line("TAKEABLE", 1)
                .Line("MERCHANT_MINIMUM", s.merchantMinimum)
                .Line("PURCHASEABLE", s.purchaseable ? 1 : 0);
            if (s.artifact)
                file.Line("ARTIFACT", 1);
            file.Close();
        }
        // Both files must be on disk before Use builds the databases from them.
        ASSERT_TRUE(file.Save(world.folder.Path() + "ITEMS/items.dat"));
        BlockTextWriter monsters;
        monsters.Open("MONSTER").Line("NAME", "Trader").Line("ALIGNMENT", "NEUTRAL").Close();
        ASSERT_TRUE(monsters.Save(world.folder.Path() + "MONSTERS/monsters.dat"));
        Use("Trader");
    }

    // Replaces all three databases and points the services at the new ones. It can run several
    // times in a test, but levels and merchants made from the earlier content should be gone by
    // then, and the trader has to be looked up anew because his template belongs to the replaced
    // set.
    void Use(const char* traderName)
    {
        items = std::make_unique<ItemDatabase>("ITEMS\\items.dat");
        monsters = std::make_unique<MonsterTemplateSet>(nullptr, "MONSTERS\\monsters.dat");
        names = std::make_unique<NameGenerator>("NAMES");
        world.services.itemTemplates = items.get();
        world.services.monsterTemplates = monsters.get();
        world.services.names = names.get();
        trader = monsters->FindByName(traderName);
        ASSERT_NE(trader, nullptr);
    }

    std::unique_ptr<Level> TownFor(int32_t heroLevel)
    {
        auto level = Town(40.0f);
        // The tables are built for the hero level before any merchant is created in the town.
        level->BuildSpawnTables(heroLevel);
        return level;
    }

    Character* Merchant(Level& level, int32_t kind, int32_t merchantLevel)
    {
        // Stock that found no room in the pack would turn up as items lying in the level, which is
        // why the item list must still be empty afterwards.
        Character* merchant = level.CreateMerchant(*trader, {0.0f, 0.0f, 0.0f}, kind, merchantLevel);
        EXPECT_TRUE(level.contents.items.IsEmpty()) << "all of the stock fits the merchant's pack";
        return merchant;
    }

    // The stock in the order it was put into the pack, which puts new entries first.
    static std::vector<const Item*> Stock(const Character& merchant)
    {
        std::vector<const Item*> stock;
        for (const auto& entry : merchant.inventory->Entries())
            stock.push_back(entry->item.get());
        // The entries run from newest to oldest; reversing them gives the order of stocking, which
        // the order check relies on.
        std::reverse(stock.begin(), stock.end());
        return stock;
    }

    static std::map<std::string, int> CountByName(const Character& merchant)
    {
        std::map<std::string, int> counts;
        for (const Item* item : Stock(merchant))
            ++counts[item->name];
        return counts;
    }

    static std::map<std::string, int> CountByType(const Character& merchant)
    {
        std::map<std::string, int> counts;
        for (const Item* item : Stock(merchant))
            ++counts[std::string(kItemTypes[item->type].keyword)];
        // Uses the type's keyword as the key, so the result compares directly with expectations
        // such as {"POTION", 8}.
        return counts;
    }

    std::unique_ptr<ItemDatabase> items;
    std::unique_ptr<MonsterTemplateSet> monsters;
    std::unique_ptr<NameGenerator> names;
    const MonsterTemplate* trader = nullptr;
};

bool TakesAnything(const Item&)
{
    return true;
}
bool TakesGoods(const Item& item)
{
    // Defined by exclusion: whatever is not a weapon, armour, jewellery, a spell or a gem counts
    // as goods, so poles, potions, scrolls and books pass.
    return !IsCategory(item, ItemCategory::Weapon) && !IsCategory(item, ItemCategory::Armor) &&
           !IsCategory(item, ItemCategory::Jewellery) && !IsType(item, ItemType::Spell) &&
           !IsType(item, ItemType::Gem);
}
bool TakesWeapons(const Item& item)
{
    return IsCategory(item, ItemCategory::Weapon);
}
bool TakesArmor(const Item& item)
{
    return IsCategory(item, ItemCategory::Armor);
}
bool TakesWeaponsArmor(const Item& item)
{
    return TakesWeapons(item) || TakesArmor(item);
}
bool TakesMagic(const Item& item)
{
    // Goes by type alone and does not consult the category, unlike the weapon and armour filters.
    for (ItemType type : {ItemType::Potion, ItemType::Scroll, ItemType::Spell, ItemType::Staff, ItemType::Gem,
                          ItemType::Necklace, ItemType::Ring, ItemType::PetFood, ItemType::Book})
        if (IsType(item, type))
            return true;
    return false;
}
bool TakesPotions(const Item& item)
{
    return IsType(item, ItemType::Potion) || IsType(item, ItemType::Scroll) || IsType(item, ItemType::Book);
}
bool TakesGambles(const Item& item)
{
    return TakesWeaponsArmor(item) || IsCategory(item, ItemCategory::Jewellery);
}
bool TakesFish(const Item& item)
{
    return IsType(item, ItemType::FishingPole) || IsType(item, ItemType::PetFood);
}

TEST_F(MerchantTest, TheStockOfEveryKindInTheTown)
{
    LoadSample();
    struct Case
    {
        int32_t kind;
        bool (*takes)(const Item&);
        // The fixed goods: poles (which only the fixed stock holds), and at least the town portal scroll, the
        // books, potions and gems.
        int poles;
        bool portalScroll;
        int books, potions, gems;
        // 0: no stock at all. Unfiltered kinds show goods, weapons and armour alike.
        int categories;
    };
    using namespace MerchantKinds;
    // The pole count is exact, while the portal scroll, books, potions, gems and categories are
    // lower bounds, since the random stock may add more of them.
    const Case cases[] = {
        {kTraveling, TakesAnything, 1, true, 2, 8, 0, 3},
        {kGoods, TakesGoods, 1, true, 2, 8, 0, 1},
        {kWeapons, TakesWeapons, 0, false, 0, 0, 0, 1},
        {kArmor, TakesArmor, 0, false, 0, 0, 0, 1},
        {kWeaponsArmor, TakesWeaponsArmor, 0, false, 0, 0, 0, 2},
        {kMagic, TakesMagic, 0, false, 0, 0, 6, 2},
        {kPotions, TakesPotions, 0, false, 0, 0, 0, 1},
        {kGambler, TakesGambles, 0, false, 0, 0, 0, 2},
        {kStash, TakesAnything, 0, false, 0, 0, 0, 0},
        {kBreakGems, TakesAnything, 0, false, 0, 0, 0, 0},
        {kBreakWeapons, TakesAnything, 0, false, 0, 0, 0, 0},
        {kMinstrel, TakesAnything, 0, false, 0, 0, 0, 3},
        {kHealer, TakesAnything, 0, false, 0, 0, 0, 3},
        {kFish, TakesFish, 1, false, 0, 0, 0, 1},
        {kEnchanter, TakesAnything, 0, false, 0, 0, 0, 3},
    };
    // Fails the build when a merchant kind is added without a row here. It compares the number of
    // rows, not which kinds they name.
    static_assert(std::size(cases) == kCount);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(kMerchantKindNames[c.kind]));
        // Each kind gets its own seed, so its stock does not depend on how many draws the kinds
        // before it made.
        GameSrand(static_cast<unsigned>(100 + c.kind));
        auto level = TownFor(2);
        const Character* merchant = Merchant(*level, c.kind, 2);
        EXPECT_TRUE(merchant->IsMerchant());
        EXPECT_EQ(merchant->party.merchantKind, c.kind);
        EXPECT_TRUE(merchant->party.isPet) << "town folk cannot be killed";
        EXPECT_EQ(merchant->inventory->GetSlotCount(), Slots::kFirstBackpack + kMerchantBackpackCells);

        const std::vector<const Item*> stock = Stock(*merchant);
        if (c.categories == 0)
        {
            EXPECT_TRUE(stock.empty());
            continue;
        }
        int poles = 0, portalScrolls = 0, books = 0, potions = 0, gems = 0;
        std::set<int32_t> categories;
        for (const Item* item : stock)
        {
            SCOPED_TRACE(item->name);
            EXPECT_TRUE(c.takes(*item));
            // The gambler sells unidentified pieces that nevertheless show they are magic; the
            // other kinds sell identified ones.
            if (c.kind == kGambler)
            {
                EXPECT_FALSE(item->identified);
                EXPECT_TRUE(ShowsMagic(*item));
            }
            else
            {
                EXPECT_TRUE(item->identified);
            }
            // The comparison adds 1 for a match and 0 otherwise.
            poles += IsType(*item, ItemType::FishingPole);
            portalScrolls += item->name == "Town Portal Scroll";
            books += IsType(*item, ItemType::Book);
            potions += IsType(*item, ItemType::Potion);
            gems += IsType(*item, ItemType::Gem);
            categories.insert(item->category);
        }
        EXPECT_EQ(poles, c.poles);
        EXPECT_GE(portalScrolls, c.portalScroll ? 1 : 0);
        EXPECT_GE(books, c.books);
        EXPECT_GE(potions, c.potions);
        EXPECT_GE(gems, c.gems);
        EXPECT_GE(static_cast<int>(categories.size()), c.categories);
        if (c.kind == kFish)
        {
            EXPECT_GT(stock.size(), 1u) << "pet food after the pole";
        }
        // Checks neighbours only: no item may belong before the one stocked ahead of it. Equal
        // neighbours pass, because the ordering puts neither first.
        for (size_t i = 1; i < stock.size(); ++i)
            EXPECT_FALSE(Level::MerchantStockBefore(stock[i], stock[i - 1]))
                << stock[i - 1]->name << " before " << stock[i]->name;
    }
}

// The share of a property's bound that random magic of a power reaches at most; it draws from half of it.
float TopShare(int32_t power)
{
    // Up to power 10 the share grows with the square of the power, beyond that in line with it.
    // Power 5 gives 0.5 * 0.05 = 0.025, while power 25 is capped at 1 * 0.25 = 0.25; powers 30 and
    // 50 give 0.3 and 0.5.
    const float l = static_cast<float>(power) / 100.0f;
    return std::min(10.0f * l, 1.0f) * l;
}

TEST_F(MerchantTest, StockMagicIsOfTheStockLevel)
{
    LoadSample();
    struct Case
    {
        const char* name;
        int32_t depth, heroLevel, low, high;
    };
    // The town stocks for a level-2 hero at level 5 (magic 5 to 25); a dungeon of depth 30 at its depth
    // (magic 30 to 50).
    const Case cases[] = {{"town, hero level 2", 0, 2, 5, 25}, {"dungeon depth 30", 30, 1, 30, 50}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameSrand(77);
        auto level = c.depth == 0 ? TownFor(c.heroLevel) : Dungeon({"######", "#....#", "#....#", "######"});
        // Set before the merchants are made, because the stock level has to follow the depth. The
        // merchant level passed in the dungeon case is just 1, so magic of 30 to 50 cannot come
        // from it.
        level->depth = c.depth;
        int properties = 0, elements = 0;
        // Six merchants per level, because a single stock may hold too few magic pieces to test
        // the bounds.
        for (int n = 0; n < 6; ++n)
            for (const Item* item : Stock(*Merchant(*level, MerchantKinds::kWeaponsArmor, c.heroLevel)))
            {
                // Uniques and items with magic from their template are left out, as the bounds
                // describe random magic alone.
                if (item->unique || item->templateMagic)
                    continue;
                for (int32_t i = 0; i < item->GetEffectCount(Activations::kPassive); ++i)
                {
                    const ItemEffect& effect = *item->GetEffect(Activations::kPassive, i);
                    // Turns the weight back into a share of the property's bound: 40 for effect
                    // types from kPercentStrength upward, 60 for those below. In the town the
                    // share must lie between 0.0125 and 0.25, so a weight out of 40 runs from 0.5
                    // to 10 and one out of 60 from 0.75 to 15.
                    const float share =
                        effect.valueWeight / (effect.type >= EffectTypes::kPercentStrength ? 40.0f : 60.0f);
                    // The small tolerance absorbs float rounding at the ends of the range.
                    EXPECT_GE(share, TopShare(c.low) / 2.0f - 1e-5f) << item->fullName;
                    EXPECT_LE(share, TopShare(c.high) + 1e-5f) << item->fullName;
                    ++properties;
                }
                for (int32_t amount : item->damageKindValues)
                {
                    // Integer halves: the town's amounts run from 5 / 2 = 2 to 25, the dungeon's
                    // from 15 to 50. A zero in the list would fail, so it must hold just the
                    // damage kinds the item really has.
                    EXPECT_GE(amount, c.low / 2) << item->fullName;
                    EXPECT_LE(amount, c.high) << item->fullName;
                    ++elements;
                }
            }
        // Enough of the stock was magic for the bounds to have been tried (the exact count follows every draw
        // the merchants' set-up makes before their stock).
        EXPECT_GE(properties, 10);
        EXPECT_GT(elements, 0);
    }
}

TEST_F(MerchantTest, FixedStockAndWhatOnlyUnfilteredKindsTake)
{
    // Every template's merchant window starts above the merchant level: only the fixed stock and the kinds
    // without windows get any, and the random stock gives up after its candidates.
    LoadFixture({{"Pole", "FISHINGPOLE", 40, true, false},
                 {"Tonic", "POTION", 40, true, false},
                 {"Note", "SCROLL", 40, true, false},
                 {"Town Portal Scroll", "SCROLL", 40, true, false},
                 {"Tome", "BOOK", 40, true, false},
                 {"Far Sword", "SWORD", 40, true, false},
                 {"Bauble", "RING", 40, false, false}});
    struct Case
    {
        int32_t kind;
        // By item type; the four scrolls are drawn from all scrolls, the portal scroll among them.
        std::map<std::string, int> counts;
        bool portalScroll;
    };
    using namespace MerchantKinds;
    // Sixteen pieces in all. The five scrolls are one certain portal scroll plus the four drawn
    // ones, which may repeat it, so the test asks for the scroll by name without fixing its count.
    const std::map<std::string, int> fixed{{"FISHINGPOLE", 1}, {"POTION", 8}, {"SCROLL", 5}, {"BOOK", 2}};
    // The magic kind comes out empty because its fixed stock is gems and this fixture has none;
    // the weapon kind does because the only sword lies outside its window.
    const Case cases[] = {{kTraveling, fixed, true}, {kGoods, fixed, true},
                          {kWeapons, {}, false},     {kMagic, {}, false},
                          {kStash, {}, false},       {kFish, {{"FISHINGPOLE", 1}}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(kMerchantKindNames[c.kind]));
        GameSrand(5);
        auto level = TownFor(1);
        const Character& merchant = *Merchant(*level, c.kind, 1);
        EXPECT_EQ(CountByType(merchant), c.counts);
        EXPECT_EQ(CountByName(merchant).count("Town Portal Scroll") > 0, c.portalScroll);
    }

    // No window, no filter: everything that can be bought, never a fishing pole.
    GameSrand(6);
    auto level = TownFor(1);
    const std::map<std::string, int> healer = CountByName(*Merchant(*level, kHealer, 1));
    // This stock is random, so the test asks whether a name occurs and not how often.
    EXPECT_GT(healer.count("Far Sword"), 0u);
    EXPECT_GT(healer.count("Tonic"), 0u);
    EXPECT_EQ(healer.count("Pole"), 0u);
    EXPECT_EQ(healer.count("Bauble"), 0u);
}

TEST_F(MerchantTest, MagicGemsSkipWhatCannotBeBought)
{
    struct Case
    {
        const char* name;
        std::vector<StockSpec> gems;
        int opals;
    };
    // The gems reach their merchant windows only through the fixed stock.
    const Case cases[] = {
        {"six bought gems", {{"Glass Bead", "GEM", 40, false, false}, {"Opal", "GEM", 40, true, false}}, 6},
        {"none to buy: the picks give up", {{"Glass Bead", "GEM", 40, false, false}}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Loads new databases for each case. The previous case's level is already destroyed, as it
        // lived inside the loop body.
        LoadFixture(c.gems);
        GameSrand(9);
        auto level = TownFor(1);
        const std::map<std::string, int> counts = CountByName(*Merchant(*level, MerchantKinds::kMagic, 1));
        EXPECT_EQ(counts.count("Glass Bead"), 0u);
        // The map is const, so a missing name is turned into 0 here instead of through operator[].
        EXPECT_EQ(counts.count("Opal") ? counts.at("Opal") : 0, c.opals);
    }
}

TEST_F(MerchantTest, TheGamblersMagicGivesUpOnWhatTakesNone)
{
    // Random magic never touches an artifact.
    LoadFixture({{"Old Band", "RING", 0, true, true}});
    GameSrand(3);
    auto level = TownFor(1);
    const std::vector<const Item*> stock = Stock(*Merchant(*level, MerchantKinds::kGambler, 1));
    // Guards the loop below, which would pass without checking anything on an empty stock.
    EXPECT_FALSE(stock.empty());
    for (const Item* item : stock)
    {
        EXPECT_FALSE(item->identified);
        // The piece stays on the shelf, unidentified but without magic: the attempts to enchant it
        // have to end although none can succeed.
        EXPECT_FALSE(ShowsMagic(*item));
    }
}
} // namespace

namespace
{
// A traveller takes any goods of his window; a gold pile among them goes into his purse, never onto his
// shelf.
TEST_F(MerchantTest, GoldAmongTheGoodsGoesIntoTheTravellersPurse)
{
    // Writes the trader's file as well, which is why it is called even though the item file is
    // replaced just below.
    LoadFixture({{"Gold", "GOLD", 0, true, false}});
    BlockTextWriter file;
    // Written by hand because the specs have no field for a value, and the pile needs one to be
    // worth something in the purse.
    file.Open("ITEM").Line("NAME", "Gold").Line("TYPE", "GOLD").Line("TAKEABLE", 1).Line("VALUE", 7);
    file.Line("PURCHASEABLE", 1).Close();
    ASSERT_TRUE(file.Save(world.folder.Path() + "ITEMS/items.dat"));
    // The databases were built from the first item file and have to be built again to see the
    // value.
    Use("Trader");
    GameSrand(5);
    auto level = TownFor(1);
    Character* traveller = Merchant(*level, MerchantKinds::kTraveling, 1);
    // Gold is the only template, so the fixed goods find nothing to stock either and the shelf
    // stays bare.
    EXPECT_TRUE(Stock(*traveller).empty());
    EXPECT_GT(traveller->inventory->GetGold(), 0u);
}
} // namespace
