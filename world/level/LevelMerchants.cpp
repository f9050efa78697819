// Merchants and their stock: the fixed goods of a kind, the random stock it accepts within its merchant
// window, the magic, sockets and grades of each piece, and the order the stock is shelved in.
#include "world/level/Level.h"

#include "app/RandomUtils.h"
#include "characters/CharacterTables.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemDatabase.h"
#include "data/NameGenerator.h"
#include "world/level/LevelStock.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace
{
// A floor for the stock level in town: a merchant level of 2 there still enchants as level 5.
constexpr int32_t kTownStockLevel = 5;
constexpr int32_t kFixedPotions = 8;
constexpr int32_t kFixedScrolls = 4;
constexpr int32_t kFixedBooks = 2;
constexpr int32_t kStockGems = 6;
constexpr const char* kTownPortalScroll = "Town Portal Scroll";
// The random stock ends when no 2 x 4 item would fit any more.
constexpr int32_t kRoomWidth = 2;
constexpr int32_t kRoomHeight = 4;
// Each rejected candidate lengthens the random stock's loop, and a kind whose window no template meets would
// never end it; the gem picks repeat those that cannot be bought, with the same risk.
constexpr int32_t kMaxStockCandidates = 2000;
constexpr int32_t kMaxGemPicks = 100;
// A fish merchant's pet food is of about ten depths above the level.
constexpr int32_t kFishFoodReach = 10;

struct Quality
{
    // Out of RandomInt(0, 100): magic at or below the first, unique below the second; sockets below the
    // third.
    int32_t magicChance;
    // Tested only after the roll has passed magicChance, so it takes its share out of the magic
    // range. With {20, 5, 15} a roll of 0 to 4 asks for a unique, 5 to 20 for magic, and 21 upward
    // leaves the piece plain.
    int32_t uniqueThreshold;
    int32_t socketChance;
};

Quality QualityOf(int32_t kind)
{
    switch (kind)
    {
    case MerchantKinds::kGoods:
        return {10, 1, 15};
    case MerchantKinds::kWeapons:
    case MerchantKinds::kArmor:
    case MerchantKinds::kWeaponsArmor:
        return {20, 5, 15};
    case MerchantKinds::kGambler:
        // A magic chance of 100 lets each roll through: below 70 the piece is to be unique, from
        // 70 up it is magic.
        return {100, 70, 25};
    default:
        return {40, 10, 15};
    }
}

// The range check turns away numbers that are no kind at all. CreateMerchant uses the answer to
// set the random count to 0, which skips its stock loop.
bool HasRandomStock(int32_t kind)
{
    return kind >= 0 && kind < MerchantKinds::kCount && kind != MerchantKinds::kStash &&
           kind != MerchantKinds::kBreakGems && kind != MerchantKinds::kBreakWeapons;
}

bool IsType(const ItemTemplate& t, ItemType type)
{
    return t.type == static_cast<int32_t>(type);
}

bool IsCategory(const ItemTemplate& t, ItemCategory category)
{
    return t.category == static_cast<int32_t>(category);
}

bool IsAnyType(const ItemTemplate& t, std::initializer_list<ItemType> types)
{
    return std::any_of(types.begin(), types.end(), [&t](ItemType type) { return IsType(t, type); });
}

// The kind's filter and its merchant window for the merchant level.
bool KindTakes(int32_t kind, const ItemTemplate& t, int32_t merchantLevel)
{
    // The template's range has to overlap the span from merchantLevel to merchantLevel + reach. At
    // level 6 with reach 2, a range of 8 to 12 is taken, while 9 to 12 and 1 to 5 are not.
    const auto window = [&](int32_t reach)
    { return t.merchantMax >= merchantLevel && t.merchantMin <= merchantLevel + reach; };
    const bool weapon = IsCategory(t, ItemCategory::Weapon);
    const bool armor = IsCategory(t, ItemCategory::Armor);
    const bool jewellery = IsCategory(t, ItemCategory::Jewellery);
    switch (kind)
    {
    case MerchantKinds::kTraveling:
        return window(2);
    case MerchantKinds::kGoods:
        return !weapon && !armor && !jewellery && !IsAnyType(t, {ItemType::Spell, ItemType::Gem}) &&
               window(0);
    case MerchantKinds::kWeapons:
        return weapon && window(0);
    case MerchantKinds::kArmor:
        return armor && window(0);
    case MerchantKinds::kWeaponsArmor:
        return (weapon || armor) && window(0);
    case MerchantKinds::kMagic:
        return IsAnyType(t,
                         {ItemType::Potion, ItemType::Scroll, ItemType::Spell, ItemType::Staff, ItemType::Gem,
                          ItemType::Necklace, ItemType::Ring, ItemType::PetFood, ItemType::Book}) &&
               window(5);
    case MerchantKinds::kPotions:
        return IsAnyType(t, {ItemType::Potion, ItemType::Scroll, ItemType::Book}) && window(0);
    case MerchantKinds::kGambler:
        return (weapon || armor || jewellery) && window(3);
    case MerchantKinds::kMinstrel:
    case MerchantKinds::kHealer:
    case MerchantKinds::kEnchanter:
        // These kinds have no window, so what they stock is limited only by the general tests in
        // Accepts.
        return true;
    default:
        return false;
    }
}

// Gems and pet food are let through by a small chance, fishing poles and what cannot be bought never; a fish
// merchant takes pet food of its depth alone. A spell is stocked once.
bool Accepts(int32_t kind, const ItemTemplate& t, int32_t merchantLevel, int32_t depth,
             const Inventory& stock)
{
    if (kind == MerchantKinds::kFish)
    {
        // The food's depth range must cover both foodDepth and the depth after it. At depth 14
        // that is 4 and 5; at depth 11 or less, the town included, it is 1 and 2.
        const int32_t foodDepth = std::max(1, depth - kFishFoodReach);
        if (!IsType(t, ItemType::PetFood) || t.minDepth > foodDepth || t.maxDepth < foodDepth + 1)
            return false;
    }
    else
    {
        // The roll is drawn for gems alone, so the number of draws depends on the candidate. It
        // applies to a magic merchant as well, whose main supply of gems is picked separately in
        // CreateMerchant.
        if (IsType(t, ItemType::Gem) && RandomInt(0, 100) > 5)
            return false;
        if (IsType(t, ItemType::PetFood) && RandomInt(0, 100) > 2)
            return false;
        if (IsType(t, ItemType::FishingPole) || !t.purchaseable || !KindTakes(kind, t, merchantLevel))
            return false;
    }
    // The count reads the merchant's live inventory, so it sees spells shelved in earlier rounds
    // of the stock loop.
    return !IsType(t, ItemType::Spell) || !stock.CountByName(t.name, 1);
}
} // namespace

// Fixed goods are shelved first, then the random stock, and at the end all of it is taken out,
// sorted and put back. Without an item database the merchant is returned with no stock from here.
Character* Level::CreateMerchant(const MonsterTemplate& source, const Vec3& position, int32_t kind,
                                 int32_t merchantLevel)
{
    // This level sets the strength of the enchantments, while merchantLevel chooses which
    // templates are accepted. In a dungeon the depth replaces merchantLevel here.
    const int32_t stockLevel = depth == 0 ? std::max(merchantLevel, kTownStockLevel) : depth;
    Character* merchant = CreateCharacter(source, position);
    merchant->SetMerchant(true);
    merchant->SetMerchantKind(kind);
    merchant->party.isPet = true;

    const ItemDatabase* database = services.itemTemplates;
    if (!database)
        return merchant;
    Inventory& inventory = *merchant->inventory;
    // Borrowed pointers to what this method has shelved; the inventory owns the items. The final
    // sort moves only these, so anything else the character carries stays where it is.
    std::vector<Item*> stock;
    // Null for a gold pile, which goes into the purse and is gone.
    const auto shelve = [&](std::unique_ptr<Item> item) -> Item*
    {
        // Type and pointer are read before the move, because after PickUpItem a gold pile no
        // longer exists.
        const bool gold = item->type == static_cast<int32_t>(ItemType::Gold);
        Item* shelved = item.get();
        merchant->PickUpItem(std::move(item), *this);
        if (gold)
            return nullptr;
        stock.push_back(shelved);
        return shelved;
    };
    const auto shelveTemplate = [&](const ItemTemplate* t)
    {
        if (t)
            shelve(Item::CreateFromTemplate(services, *t));
    };
    const auto& byType = database->byType;
    const auto listOf = [&byType](ItemType type) -> const std::vector<ItemTemplate*>&
    { return byType[static_cast<size_t>(type)]; };

    if (kind == MerchantKinds::kFish)
        shelveTemplate(DrawFrom(listOf(ItemType::FishingPole)));
    if (kind == MerchantKinds::kTraveling || kind == MerchantKinds::kGoods)
    {
        // Accepts refuses fishing poles for the random stock, so this fixed draw is how such a
        // merchant comes by one.
        shelveTemplate(DrawFrom(listOf(ItemType::FishingPole)));
        for (int32_t n = 0; n < kFixedPotions; ++n)
            shelveTemplate(DrawFrom(listOf(ItemType::Potion)));
        for (int32_t n = 0; n < kFixedScrolls; ++n)
            shelveTemplate(DrawFrom(listOf(ItemType::Scroll)));
        shelveTemplate(database->FindByName(kTownPortalScroll));
        for (int32_t n = 0; n < kFixedBooks; ++n)
            shelveTemplate(DrawFrom(listOf(ItemType::Book)));
    }
    const std::vector<ItemTemplate*>& goods = database->takeableGoods;
    if (kind == MerchantKinds::kMagic && CanPick(tables.gemStockTable))
    {
        int32_t gems = 0;
        for (int32_t picks = 0; gems < kStockGems && picks < kMaxGemPicks; ++picks)
        {
            const int index = tables.gemStockTable.Pick();
            // The pick is an index into takeableGoods, so gemStockTable must have been filled from
            // that list in the same order. A failed pick still counts towards kMaxGemPicks.
            if (index < 0 || static_cast<size_t>(index) >= goods.size() || !goods[index]->purchaseable)
                continue;
            shelveTemplate(goods[index]);
            ++gems;
        }
    }

    const Quality quality = QualityOf(kind);
    const bool gambler = kind == MerchantKinds::kGambler;
    const int32_t magicLow = gambler ? std::max(20, stockLevel) : stockLevel;
    // At stock level 3 an ordinary merchant's magic runs from 3 to 15, at level 10 from 10 to 30;
    // the two limits meet at level 5. A gambler at level 10 gets 20 to 80.
    const int32_t magicHigh = gambler ? stockLevel + 70 : std::min(5 * stockLevel, stockLevel + 20);
    const int32_t count = HasRandomStock(kind) ? RandomInt(50, 60) : 0;
    int32_t stocked = 0;
    for (int32_t candidates = 0; stocked < count && candidates < kMaxStockCandidates && !goods.empty();
         ++candidates)
    {
        // Drawn before the candidate is tested, so a rejected candidate uses up a roll too. Moving
        // it below the tests would change the stock that a given seed produces.
        const int32_t roll = RandomInt(0, 100);
        const ItemTemplate& candidate = *DrawFrom(goods);
        if (inventory.FindFreePosition(kRoomWidth, kRoomHeight) == -1)
            break;
        if (!Accepts(kind, candidate, merchantLevel, depth, inventory))
            continue;
        // Counted before shelving, so a gold pile that goes into the purse still uses up one of
        // the pieces.
        ++stocked;
        Item* shelved = shelve(Item::CreateFromTemplate(services, candidate));
        if (!shelved)
            continue;
        Item& item = *shelved;
        if (!gambler)
            item.identified = true;
        if (roll <= quality.magicChance)
        {
            if (roll < quality.uniqueThreshold)
            {
                if (services.names)
                    item.MakeUnique(*services.names, RandomInt(magicLow, magicHigh), false, -1);
            }
            else
            {
                item.AddRandomMagic(RandomInt(magicLow, magicHigh), gambler, -1);
            }
            // A gambler's enchanted piece is put out unidentified, whatever the enchanting did to
            // the flag; those of other merchants are open to view.
            item.identified = !gambler;
            // A gambler's piece gets more magic until some of it shows. The call limit ends the
            // loop for an item on which none ever does.
            for (int32_t calls = 0; gambler && calls < kMaxMagicCalls && !ShowsMagic(item); ++calls)
                item.AddRandomMagic(RandomInt(magicLow, magicHigh), true, -1);
        }
        // Uniqueness has to be settled by now, since unique pieces get no sockets. The roll comes
        // first in the test, so it is drawn for them as well.
        if (RandomInt(0, 100) < quality.socketChance && !item.unique)
            item.RollSockets(false);
        if (RandomInt(0, 1000) < 100)
            item.RollGrade(difficulty);
    }

    // A stable sort keeps pieces that compare equal in the order they were shelved.
    std::stable_sort(stock.begin(), stock.end(), &Level::MerchantStockBefore);
    std::vector<std::unique_ptr<Item>> shelved;
    // All pieces leave the inventory before the first goes back. Returning them one at a time
    // would lay each into whatever gaps the others left, not in sorted order.
    for (Item* item : stock)
        if (std::unique_ptr<Item> taken = inventory.RemoveItemByPointer(item))
            shelved.push_back(std::move(taken));
    for (std::unique_ptr<Item>& item : shelved)
        merchant->PickUpItem(std::move(item), *this);
    return merchant;
}
