/*
 * Exercises the item grid of a hero or merchant: where items fit, what wearing one displaces, and
 * what happens to gold and to items lost on death. Codes below 17 are worn slots and the belt; the
 * backpack follows in rows of ten, so code 17 + 10 * row + column names a cell and +10 means one
 * row down. Each test builds an Inventory on a recording hero, puts items in through the fixture's
 * helpers and compares raw pointers, because the unique_ptr itself moves into the inventory or the
 * level. The table tests run one fresh Inventory per row against the shared hero and level.
 */
#include "data/Inventory.h"

#include "data/Item.h"
#include "platform/core/Random.h"
#include "tests/data/ItemDoubles.h"
#include "tests/data/RecordingServices.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Helpers and fields are public because the table lambdas reach them through an InventoryTest
// reference. The classes made by TEST_F derive from this one, and C++ does not let a derived class
// use protected fields through a reference to its base.
class InventoryTest : public ::testing::Test
{
  public:
    // The fixed seed gives every test the same random sequence, whichever tests ran before it.
    void SetUp() override { GameSrand(7); }

    // An item of the type, its icon w x h; templates live as long as the test.
    std::unique_ptr<Item> Make(ItemType type, int32_t w = 1, int32_t h = 1, uint32_t maxDamage = 0)
    {
        // The template is held by unique_ptr, so its address stays the same when the vector grows
        // and earlier items can go on referring to theirs. The index in the name keeps names
        // distinct within a test.
        templates.push_back(MakeTemplate("thing" + std::to_string(templates.size()), type, 10));
        std::unique_ptr<Item> item = MakeItem(*templates.back());
        // Here w and h count grid cells: a 2 x 3 item covers six of them. They are written to the
        // item after it is made, so they replace whatever size came from the template.
        item->iconWidth = w;
        item->iconHeight = h;
        item->damageMax = maxDamage;
        return item;
    }

    // Everything usable, every slot there.
    static void OpenUp(Inventory& inv)
    {
        // Tests that wear something call this first. A case that needs a closed slot closes it
        // again afterwards, as the one with a single ring slot does.
        for (int32_t s = 0; s < Slots::kEquipmentCount; ++s)
            inv.SetSlotAvailable(s, true);
        for (int32_t t = 0; t < kItemTypeCount; ++t)
            inv.SetTypeAllowed(t, true);
    }

    // Puts the item at a code and returns a raw pointer for later comparison. PlaceItem empties
    // the unique_ptr when it takes the item. If it refuses, or the item is gold, which stays with
    // the caller, the parameter still owns the item and destroys it, and the returned pointer
    // dangles; so do not pass gold here.
    Item* Place(Inventory& inv, std::unique_ptr<Item> item, int32_t code)
    {
        Item* raw = item.get();
        EXPECT_TRUE(inv.PlaceItem(item, code, level)) << "code " << code;
        return raw;
    }

    // Fills every free backpack cell with 1 x 1 gems.
    void Fill(Inventory& inv)
    {
        // Ends when the search answers -1. Each gem has to occupy the cell just found, otherwise
        // the same code would come back and the loop would not finish.
        for (int32_t k = inv.FindFreePosition(1, 1); k != -1; k = inv.FindFreePosition(1, 1))
            Place(inv, Make(ItemType::Gem), k);
    }

    // Declared as a fixture field rather than a local so that the templates outlive each
    // Inventory, which is local to a test body or loop pass.
    std::vector<std::unique_ptr<ItemTemplate>> templates;
    RecordingCharacter hero;
    RecordingLevel level;
};

// Each row is a start state and a check on the 17-based grid. The hero's search runs down a column
// before moving right; the merchant's runs along a row before moving down.
TEST_F(InventoryTest, GridTable)
{
    struct Case
    {
        const char* what;
        bool merchant;
        // May be null for a case that starts from an empty grid; the loop tests it before calling.
        // The fixture is passed in because the lambdas capture nothing.
        std::function<void(InventoryTest&, Inventory&)> setup;
        std::function<void(InventoryTest&, Inventory&)> check;
    };
    const Case cases[] = {
        {"empty hero grid starts at 17", false, nullptr,
         [](InventoryTest&, Inventory& inv) { EXPECT_EQ(inv.FindFreePosition(1, 1), 17); }},
        {"hero goes down the column", false,
         [](InventoryTest& t, Inventory& inv) { t.Place(inv, t.Make(ItemType::Gem), 17); },
         [](InventoryTest&, Inventory& inv) { EXPECT_EQ(inv.FindFreePosition(1, 1), 27); }},
        {"hero takes the next column's top after the last row", false,
         [](InventoryTest& t, Inventory& inv)
         {
             // These four codes are the whole first column of a four-row grid, 17 + 10 * row for
             // rows 0 to 3. The next free cell is therefore the top of column 1, code 18.
             for (int32_t k : {17, 27, 37, 47})
                 t.Place(inv, t.Make(ItemType::Gem), k);
         },
         [](InventoryTest&, Inventory& inv) { EXPECT_EQ(inv.FindFreePosition(1, 1), 18); }},
        {"merchant goes along the row", true,
         [](InventoryTest& t, Inventory& inv) { t.Place(inv, t.Make(ItemType::Gem), 17); },
         [](InventoryTest&, Inventory& inv) { EXPECT_EQ(inv.FindFreePosition(1, 1), 18); }},
        {"2 x 3 refused at column 9", false, nullptr,
         [](InventoryTest& t, Inventory& inv)
         {
             std::unique_ptr<Item> big = t.Make(ItemType::Shirt, 2, 3);
             // Code 26 is column 9, the last one, so a second column would run over into code 27
             // of the next row.
             EXPECT_FALSE(inv.CanPlace(26, *big));
             EXPECT_FALSE(inv.PlaceItem(big, 26, t.level));
             // A refused item must stay with the caller, as the same one is offered again below.
             // An ASSERT in a lambda leaves only that lambda, so the remaining cases still run.
             ASSERT_NE(big, nullptr);
             EXPECT_FALSE(inv.PlaceItem(big, 47, t.level)) << "row 3 of 4 cannot take 3 rows";
             // -1 and the slot count itself lie just outside the two ends of the valid codes.
             EXPECT_FALSE(inv.PlaceItem(big, -1, t.level));
             EXPECT_FALSE(inv.PlaceItem(big, inv.GetSlotCount(), t.level));
             EXPECT_TRUE(inv.Entries().empty());
             // Code 25 uses columns 8 and 9 and rows 0 to 2, the rightmost place where two columns
             // fit. Success also shows that the refusals left no cells marked as taken.
             EXPECT_TRUE(inv.PlaceItem(big, 25, t.level));
         }},
        {"2 x 2 at 27 found from 38", false,
         [](InventoryTest& t, Inventory& inv) { t.Place(inv, t.Make(ItemType::Shield, 2, 2), 27); },
         [](InventoryTest&, Inventory& inv)
         {
             // -5 is neither a valid code nor the usual -1, so it shows whether the out parameter
             // was written. Each of the four covered cells must report the item's top left code
             // 27; a miss at 39 must leave the value alone.
             int32_t out = -5;
             for (int32_t k : {27, 28, 37, 38})
             {
                 out = -5;
                 EXPECT_NE(inv.FindItemAt(k, &out), nullptr) << k;
                 EXPECT_EQ(out, 27);
             }
             out = -5;
             EXPECT_EQ(inv.FindItemAt(39, &out), nullptr);
             EXPECT_EQ(out, -5);
             EXPECT_EQ(inv.ItemAt(17), nullptr);
         }},
        {"one overlap can swap, two cannot", false,
         [](InventoryTest& t, Inventory& inv)
         {
             t.Place(inv, t.Make(ItemType::Gem), 17);
             t.Place(inv, t.Make(ItemType::Gem), 27);
         },
         [](InventoryTest& t, Inventory& inv)
         {
             // The 1 x 2 sword covers its code and the one ten higher. At 37 it meets nothing, at
             // 27 it meets the gem on 27 only, and at 17 it meets the gems on 17 and 27. One item
             // in the way is acceptable because it can be swapped; two are not.
             const std::unique_ptr<Item> tall = t.Make(ItemType::Sword, 1, 2);
             EXPECT_TRUE(inv.CanPlace(37, *tall));
             EXPECT_TRUE(inv.CanPlace(27, *tall));
             EXPECT_FALSE(inv.CanPlace(17, *tall));
         }},
        {"belt potion takes the lowest free quick slot", false,
         [](InventoryTest& t, Inventory& inv)
         {
             inv.SetHasBelt(true);
             // Occupies the first quick slot, so the automatic choice has to move on to 12.
             t.Place(inv, t.Make(ItemType::Potion), 11);
         },
         [](InventoryTest& t, Inventory& inv)
         {
             std::unique_ptr<Item> potion = t.Make(ItemType::Potion);
             Item* raw = potion.get();
             EXPECT_TRUE(inv.AddItemAuto(potion, t.level));
             int32_t out = -1;
             EXPECT_EQ(inv.FindItemAt(12, &out), raw);
             // Slot 13 is still empty here, so the refusal comes from the item type and not from
             // the slot being taken.
             EXPECT_FALSE(inv.CanPlace(13, *t.Make(ItemType::Sword)));
         }},
        {"without a belt the potion goes to the backpack", false, nullptr,
         [](InventoryTest& t, Inventory& inv)
         {
             std::unique_ptr<Item> potion = t.Make(ItemType::Potion);
             Item* raw = potion.get();
             EXPECT_TRUE(inv.AddItemAuto(potion, t.level));
             EXPECT_EQ(inv.ItemAt(17), raw);
             // The same potion would be allowed in slot 11 with a belt, which leaves the missing
             // belt as the reason for the refusal.
             EXPECT_FALSE(inv.CanPlace(11, *inv.ItemAt(17)));
         }},
        {"a merchant has no free belt slot", true,
         [](InventoryTest&, Inventory& inv) { inv.SetHasBelt(true); },
         [](InventoryTest&, Inventory& inv) { EXPECT_EQ(inv.FindFreeBeltSlot(), -1); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The merchant flag and the cell count change together, so each case gets an owner and a
        // grid that match. The hero is shared between cases, hence the flag is written every time,
        // for false as well.
        hero.merchant = c.merchant;
        Inventory inv(&hero, c.merchant ? kMerchantBackpackCells : kCharacterBackpackCells);
        OpenUp(inv);
        if (c.setup)
            c.setup(*this, inv);
        c.check(*this, inv);
    }
}

TEST_F(InventoryTest, MerchantStockFillsRowByRow)
{
    hero.merchant = true;
    Inventory inv(&hero, kMerchantBackpackCells);
    EXPECT_EQ(inv.GetRows(), 11);
    std::vector<int32_t> codes;
    for (int i = 0; i < 12; ++i)
    {
        std::unique_ptr<Item> item = Make(ItemType::Sword, 1, 3);
        Item* raw = item.get();
        ASSERT_TRUE(inv.AddItemAuto(item, level));
        // AddItemAuto does not report the chosen code, so the entry is looked up by the item's
        // address, which stays the same when ownership moves.
        for (const auto& e : inv.Entries())
            if (e->item.get() == raw)
                codes.push_back(e->slot);
    }
    // Ten swords fill columns 0 to 9 from row 0. Each is three cells high, so rows 1 and 2 are
    // full too and the eleventh starts in row 3 at 17 + 30 = 47.
    const std::vector<int32_t> expected = {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 47, 48};
    EXPECT_EQ(codes, expected);
}

TEST_F(InventoryTest, GoldIsCountedAndStaysWithTheCaller)
{
    Inventory inv(&hero, kCharacterBackpackCells);
    std::unique_ptr<Item> pile = Make(ItemType::Gold);
    pile->value = 120;
    // True here means that the gold was counted, not that the pile was taken over. That is why the
    // same pile can be offered again, and 120 is counted twice to make 240. The code 30 given to
    // PlaceItem stays empty.
    EXPECT_TRUE(inv.AddItemAuto(pile, level));
    ASSERT_NE(pile, nullptr);
    EXPECT_TRUE(inv.PlaceItem(pile, 30, level));
    ASSERT_NE(pile, nullptr);
    EXPECT_EQ(inv.GetGold(), 240u);
    EXPECT_EQ(hero.statistics[kStatisticGoldGathered], 240);
    EXPECT_TRUE(inv.Entries().empty());
    EXPECT_EQ(hero.pickedUp.size(), 2u);

    // 240 + UINT32_MAX - 100 would wrap round to 139, so the sum has to stop at the maximum.
    inv.AddGold(UINT32_MAX - 100);
    EXPECT_EQ(inv.GetGold(), UINT32_MAX) << "a full purse does not wrap";
}

TEST_F(InventoryTest, AnEntryOfAnotherInventoryIsNotEquipped)
{
    Inventory mine(&hero, kCharacterBackpackCells), theirs(&hero, kCharacterBackpackCells);
    OpenUp(mine);
    OpenUp(theirs);
    Item* helmet = Place(theirs, Make(ItemType::Helmet), 17);
    // The entry is a valid one, but it belongs to another inventory. Wearing it would leave two
    // inventories referring to one item, so the call must change neither.
    mine.Equip(level, theirs.EntryAt(17), Slots::kAnyEquipment);
    EXPECT_EQ(mine.EquippedItem(Slots::kHelmet), nullptr);
    EXPECT_EQ(theirs.ItemAt(17), helmet);
    // A null entry, an empty cell and an empty worn slot are all accepted and do nothing.
    mine.Equip(level, nullptr, Slots::kAnyEquipment);
    mine.EquipItemAt(level, 30);
    mine.Unequip(level, Slots::kHelmet);
    EXPECT_TRUE(mine.Entries().empty());
}

TEST_F(InventoryTest, EquippedArmourStopsAtTheTopOfTheRange)
{
    Inventory inv(&hero, kCharacterBackpackCells);
    OpenUp(inv);
    // Restored from a damaged save: two pieces each at the top of the range.
    for (const auto& [type, slot] :
         {std::pair{ItemType::Helmet, Slots::kHelmet}, {ItemType::Boots, Slots::kBoots}})
    {
        // The pieces go straight into their slots and are marked as worn, without the displacement
        // rules of Equip. Their sum, 4294967294, does not fit into int32_t, so the total has to
        // stop at INT32_MAX.
        std::unique_ptr<Item> piece = Make(type);
        piece->armor = INT32_MAX;
        Place(inv, std::move(piece), slot);
        inv.MarkEquipped(slot);
    }
    EXPECT_EQ(INT32_MAX, inv.GetEquippedArmor());
}

TEST_F(InventoryTest, RemovingGivesTheItemBackAndCancelsItsAttack)
{
    Inventory inv(&hero, kCharacterBackpackCells);
    OpenUp(inv);
    Item* sword = Place(inv, Make(ItemType::Sword, 1, 3), 18);
    inv.MarkEquipped(18); // not an equipment slot: nothing
    Item* ring = Place(inv, Make(ItemType::Ring), Slots::kRing1);
    inv.MarkEquipped(Slots::kRing1);
    EXPECT_EQ(inv.EquippedItem(Slots::kRing1), ring);
    hero.attackItem = sword;

    int32_t out = -1;
    // The sword lies at 18 and covers 18, 28 and 38. Removal works from any covered cell and
    // reports the top left code. As the hero is attacking with this very item, the attack has to
    // be cancelled when it goes.
    std::unique_ptr<Item> taken = inv.RemoveItem(38, &out);
    EXPECT_EQ(taken.get(), sword);
    EXPECT_EQ(out, 18);
    EXPECT_EQ(hero.attacksCancelled, 1);
    EXPECT_EQ(inv.RemoveItem(38, &out), nullptr);

    taken = inv.RemoveItemByPointer(ring);
    EXPECT_EQ(taken.get(), ring);
    EXPECT_EQ(inv.EquippedItem(Slots::kRing1), nullptr);
    // The ring is still alive in the unique_ptr above, so this lookup compares a valid address
    // that the inventory no longer holds.
    EXPECT_EQ(inv.RemoveItemByPointer(ring), nullptr);
}

// Plain means no effects and not unique. One sword and one shield fail that test, each in one of
// the two ways, and the potion is dropped for being neither weapon nor shield.
TEST_F(InventoryTest, DropOnDeathKeepsPlainWeaponsAndShields)
{
    Inventory inv(&hero, kCharacterBackpackCells);
    OpenUp(inv);
    hero.position = {5.0f, 0.0f, 7.0f};
    Item* plainSword = Place(inv, Make(ItemType::Sword, 1, 3), 17);
    Item* plainShield = Place(inv, Make(ItemType::Shield, 2, 2), 18);
    std::unique_ptr<Item> magic = Make(ItemType::Sword, 1, 3);
    magic->AddEffectOwned(Passive(EffectTypes::kHpRecharge, 2.0f));
    Item* magicSword = Place(inv, std::move(magic), 20);
    std::unique_ptr<Item> unique = Make(ItemType::Shield, 2, 2);
    unique->unique = true;
    Item* uniqueShield = Place(inv, std::move(unique), 21);
    Item* potion = Place(inv, Make(ItemType::Potion), 23);
    inv.AddGold(55);

    inv.DropOnDeath(level);

    EXPECT_EQ(inv.Entries().size(), 2u);
    EXPECT_EQ(inv.ItemAt(17), plainSword);
    EXPECT_EQ(inv.ItemAt(18), plainShield);
    ASSERT_EQ(level.items.size(), 3u);
    std::vector<Item*> dropped;
    // The level owns the dropped items now, so the raw pointers remain good. They are sought in
    // any order because the order of dropping is no part of the rule.
    for (const auto& item : level.items)
        dropped.push_back(item.get());
    for (Item* item : {magicSword, uniqueShield, potion})
        EXPECT_NE(std::find(dropped.begin(), dropped.end(), item), dropped.end());
    for (const Vec3& p : level.itemPositions)
        EXPECT_EQ(p.x, 5.0f);
    // Every dropped item was sent flying.
    for (const auto& item : level.items)
        EXPECT_TRUE(item->flying);
    ASSERT_EQ(level.gold.size(), 1u);
    EXPECT_EQ(level.gold[0].first, 55);
    EXPECT_EQ(inv.GetGold(), 0u);

    // Without the exception for plain weapons the last two go as well, 3 + 2 = 5. The purse was
    // emptied by the first drop, so no second pile appears.
    inv.DropAll(level);
    EXPECT_TRUE(inv.Entries().empty());
    EXPECT_EQ(level.items.size(), 5u);
    EXPECT_EQ(level.gold.size(), 1u) << "no gold left to drop";
}

TEST_F(InventoryTest, EffectTotalsFollowTheEquippedItems)
{
    Inventory inv(&hero, kCharacterBackpackCells);
    OpenUp(inv);
    std::unique_ptr<Item> ring = Make(ItemType::Ring);
    ring->AddEffectOwned(Passive(EffectTypes::kHpRecharge, 3.0f));
    InventoryEntry* entry = nullptr;
    Place(inv, std::move(ring), 30);
    EXPECT_EQ(inv.GetEffectTotal(EffectTypes::kHpRecharge), 0.0f) << "a backpack ring counts nothing";
    // The entry is fetched after placing, since it does not exist before the ring is in the grid.
    entry = inv.EntryAt(30);
    inv.Equip(level, entry, Slots::kAnyEquipment);
    EXPECT_EQ(inv.GetEffectTotal(EffectTypes::kHpRecharge), 3.0f);
    inv.Unequip(level, Slots::kRing1);
    EXPECT_EQ(inv.GetEffectTotal(EffectTypes::kHpRecharge), 0.0f);
    // -1 and kCount lie just outside the valid effect types; both answer 0.
    EXPECT_EQ(inv.GetEffectTotal(-1), 0.0f);
    EXPECT_EQ(inv.GetEffectTotal(EffectTypes::kCount), 0.0f);
}
// Worn items are set up with Place and MarkEquipped, which skip the displacement rules, so that
// the Equip call under test is the one that moves things. Displaced items go to the first free
// place in the hero's column order, or to the ground if none fits.
TEST_F(InventoryTest, EquipScenarios)
{
    struct Case
    {
        const char* what;
        std::function<void(InventoryTest&, Inventory&)> run;
    };
    const Case cases[] = {
        {"a staff displaces sword and shield",
         [](InventoryTest& t, Inventory& inv)
         {
             Item* sword = t.Place(inv, t.Make(ItemType::Sword, 1, 3), Slots::kRightHand);
             inv.MarkEquipped(Slots::kRightHand);
             Item* shield = t.Place(inv, t.Make(ItemType::Shield, 2, 2), Slots::kShield);
             inv.MarkEquipped(Slots::kShield);
             Item* staff = t.Place(inv, t.Make(ItemType::Staff, 1, 4), 17);
             inv.EquipItemAt(t.level, 17);
             EXPECT_EQ(inv.EquippedItem(Slots::kRightHand), staff);
             EXPECT_EQ(inv.EquippedItem(Slots::kShield), nullptr);
             EXPECT_EQ(inv.EquippedItem(Slots::kLeftHand), nullptr);
             int32_t out = -1;
             EXPECT_TRUE(inv.FindItemAt(17, &out) == sword && out == 17)
                 << "the sword takes the staff's cells";
             // The 1 x 4 staff leaves column 0 empty and the sword refills rows 0 to 2 of it. Only
             // 47 is left there, too little for a 2 x 2 shield, so the shield starts at the top of
             // column 1.
             EXPECT_EQ(inv.ItemAt(18), shield);
             EXPECT_TRUE(t.level.items.empty());
         }},
        {"a shield moves the left-hand sword out",
         [](InventoryTest& t, Inventory& inv)
         {
             Item* second = t.Place(inv, t.Make(ItemType::Sword, 1, 3), Slots::kLeftHand);
             inv.MarkEquipped(Slots::kLeftHand);
             Item* shield = t.Place(inv, t.Make(ItemType::Shield, 2, 2), 30);
             inv.EquipItemAt(t.level, 30);
             EXPECT_EQ(inv.EquippedItem(Slots::kShield), shield);
             EXPECT_EQ(inv.EquippedItem(Slots::kLeftHand), nullptr);
             EXPECT_EQ(inv.ItemAt(17), second);
         }},
        {"a sword from the backpack moves the bow out",
         [](InventoryTest& t, Inventory& inv)
         {
             Item* bow = t.Place(inv, t.Make(ItemType::Bow, 1, 3), Slots::kLeftHand);
             inv.MarkEquipped(Slots::kLeftHand);
             Item* sword = t.Place(inv, t.Make(ItemType::Sword, 1, 3), 25);
             inv.EquipItemAt(t.level, 25);
             EXPECT_EQ(inv.EquippedItem(Slots::kRightHand), sword);
             EXPECT_EQ(inv.EquippedItem(Slots::kLeftHand), nullptr);
             EXPECT_EQ(inv.ItemAt(17), bow);
         }},
        {"rings: the second ring slot when the first is taken",
         [](InventoryTest& t, Inventory& inv)
         {
             Item* first = t.Place(inv, t.Make(ItemType::Ring), 17);
             inv.EquipItemAt(t.level, 17);
             EXPECT_EQ(inv.EquippedItem(Slots::kRing1), first);
             Item* second = t.Place(inv, t.Make(ItemType::Ring), 17);
             inv.EquipItemAt(t.level, 17);
             EXPECT_EQ(inv.EquippedItem(Slots::kRing1), first);
             EXPECT_EQ(inv.EquippedItem(Slots::kRing2), second);
             // With both ring slots taken the second one gives way, so the first ring stays on
             // however many follow.
             Item* third = t.Place(inv, t.Make(ItemType::Ring), 17);
             inv.EquipItemAt(t.level, 17);
             EXPECT_EQ(inv.EquippedItem(Slots::kRing2), third);
             EXPECT_EQ(inv.ItemAt(17), second) << "the ring of slot 9 went back";
         }},
        {"rings: without a second slot the first ring is replaced",
         [](InventoryTest& t, Inventory& inv)
         {
             inv.SetSlotAvailable(Slots::kRing2, false);
             Item* first = t.Place(inv, t.Make(ItemType::Ring), Slots::kRing1);
             inv.MarkEquipped(Slots::kRing1);
             Item* second = t.Place(inv, t.Make(ItemType::Ring), 40);
             inv.EquipItemAt(t.level, 40);
             EXPECT_EQ(inv.EquippedItem(Slots::kRing1), second);
             EXPECT_EQ(inv.ItemAt(17), first);
         }},
        {"a ring moved from slot 8 to 9 leaves slot 8 empty",
         [](InventoryTest& t, Inventory& inv)
         {
             Item* ring = t.Place(inv, t.Make(ItemType::Ring), Slots::kRing1);
             inv.MarkEquipped(Slots::kRing1);
             inv.Equip(t.level, inv.EntryAt(Slots::kRing1), Slots::kRing2);
             EXPECT_EQ(inv.EquippedItem(Slots::kRing2), ring);
             EXPECT_EQ(inv.EquippedItem(Slots::kRing1), nullptr);
             // Removal after a move must clear the slot the ring is in now, and the old slot must
             // not still point to it.
             std::unique_ptr<Item> gone = inv.RemoveItemByPointer(ring);
             EXPECT_EQ(inv.EquippedItem(Slots::kRing1), nullptr);
             EXPECT_EQ(inv.EquippedItem(Slots::kRing2), nullptr);
         }},
        {"a full backpack drops the displaced item",
         [](InventoryTest& t, Inventory& inv)
         {
             t.hero.position = {3.0f, 0.0f, 4.0f};
             Item* sword = t.Place(inv, t.Make(ItemType::Sword, 1, 3), Slots::kRightHand);
             inv.MarkEquipped(Slots::kRightHand);
             Item* axe = t.Place(inv, t.Make(ItemType::Axe), 17);
             t.Fill(inv);
             // Taking the 1 x 1 axe out frees cell 17 alone, and the 1 x 3 sword does not fit
             // there. It lands in the level at the hero's position, which then owns it, so the
             // pointer can still be read below.
             inv.EquipItemAt(t.level, 17);
             EXPECT_EQ(inv.EquippedItem(Slots::kRightHand), axe);
             ASSERT_EQ(t.level.items.size(), 1u);
             EXPECT_EQ(t.level.items[0].get(), sword);
             EXPECT_EQ(t.level.itemPositions[0].x, 3.0f);
             EXPECT_TRUE(sword->flying);
             EXPECT_EQ(inv.RemoveItemByPointer(sword), nullptr);
         }},
        {"a helmet swap in a full backpack",
         [](InventoryTest& t, Inventory& inv)
         {
             Item* worn = t.Place(inv, t.Make(ItemType::Helmet, 1, 2), Slots::kHelmet);
             inv.MarkEquipped(Slots::kHelmet);
             Item* spare = t.Place(inv, t.Make(ItemType::Helmet, 1, 2), 17);
             t.Fill(inv);
             inv.EquipItemAt(t.level, 17);
             EXPECT_EQ(inv.EquippedItem(Slots::kHelmet), spare);
             // The spare helmet freed 17 and 27, the only gap in the full grid, so the worn one
             // starts at 17. Asking for 27 shows that ItemAt answers for a covered cell too.
             EXPECT_EQ(inv.ItemAt(27), worn);
             EXPECT_TRUE(t.level.items.empty());
         }},
        {"an unusable item is moved to the backpack",
         [](InventoryTest& t, Inventory& inv)
         {
             std::unique_ptr<Item> heavy = t.Make(ItemType::Shirt, 2, 3);
             heavy->requirementKinds = {0};
             heavy->requirementAmounts = {30};
             Item* raw = t.Place(inv, std::move(heavy), 17);
             inv.EquipItemAt(t.level, 17);
             EXPECT_EQ(inv.EquippedItem(Slots::kBodyArmor), raw);
             // Puts a refusal at the index right after the questions already asked while putting
             // the shirt on, so that the next requirement check is the one that fails.
             t.hero.meets.assign(t.hero.asked.size(), true);
             t.hero.meets.push_back(false);
             inv.UnequipUnusable(t.level);
             EXPECT_EQ(inv.EquippedItem(Slots::kBodyArmor), nullptr);
             EXPECT_EQ(inv.ItemAt(17), raw);
         }},
        {"the last added of two equal swords is chosen; unidentified magic skipped",
         [](InventoryTest& t, Inventory& inv)
         {
             t.Place(inv, t.Make(ItemType::Sword, 1, 3, 10), 17);
             Item* later = t.Place(inv, t.Make(ItemType::Sword, 1, 3, 10), 18);
             // Its damage of 30 would beat both plain swords with 10, so only being unidentified
             // keeps it from being chosen.
             std::unique_ptr<Item> magic = t.Make(ItemType::Sword, 1, 3, 30);
             magic->AddEffectOwned(Passive(EffectTypes::kHpRecharge, 1.0f));
             magic->identified = false;
             t.Place(inv, std::move(magic), 19);
             inv.AutoEquipAll(t.level, false);
             EXPECT_EQ(inv.EquippedItem(Slots::kRightHand), later);
         }},
        {"a crossbow chosen leaves no room for an offhand",
         [](InventoryTest& t, Inventory& inv)
         {
             Item* crossbow = t.Place(inv, t.Make(ItemType::Crossbow, 2, 3, 20), 17);
             t.Place(inv, t.Make(ItemType::Sword, 1, 3, 10), 19);
             // The order matters: the weapon comes first, and the offhand choice has to see that
             // the crossbow needs both hands. The sword at 19 is a candidate that would otherwise
             // fit.
             inv.AutoEquipWeapon(t.level, true);
             inv.AutoEquipOffhandWeapon(t.level, true);
             EXPECT_EQ(inv.EquippedItem(Slots::kRightHand), crossbow);
             EXPECT_EQ(inv.EquippedItem(Slots::kLeftHand), nullptr);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The hero and level are shared by the cases, so recorded answers and dropped items are
        // cleared before the new Inventory is made. Assigning keeps the hero's address.
        hero = RecordingCharacter{};
        level.items.clear();
        level.itemPositions.clear();
        Inventory inv(&hero, kCharacterBackpackCells);
        OpenUp(inv);
        c.run(*this, inv);
        // Invariant: equipment pointers and equipped entries agree.
        for (int32_t s = 0; s < Slots::kEquipmentCount; ++s)
        {
            if (InventoryEntry* e = inv.EntryAt(s))
            {
                // Compares two truth values: an entry flagged as worn must be the one the slot
                // points to, and one not flagged must not be.
                EXPECT_EQ(e->equipped, inv.EquippedItem(s) == e->item.get()) << "slot " << s;
            }
        }
    }
}
} // namespace
