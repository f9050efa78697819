// The drag and drop of items: what a slot takes and gives back, the trades with a merchant, the gambler and
// the stash, scrolls stacked into books and gems set into sockets, by clicks on the windows and by the
// owner's own calls.
#include "InterfaceFixture.h"

#include "characters/CharacterTables.h"
#include "data/EffectTables.h"
#include "data/Inventory.h"
#include "data/ItemEffect.h"
#include "platform/core/VirtualKeys.h"
#include "ui/HudBar.h"
#include "ui/InventoryWindow.h"
#include "ui/SellWindow.h"

#include <functional>
#include <map>
#include <random>

namespace
{
constexpr int kHero = SlotCodes::kHero;
constexpr int kPet = SlotCodes::kPet;
constexpr int kMerchant = SlotCodes::kMerchant;

class ItemDragDropTest : public InterfaceTest
{
  public:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        MakeLevel();
        for (Character* c : {&hero, &pet})
        {
            for (int32_t slot = 0; slot < Slots::kEquipmentCount; ++slot)
                c->inventory->SetSlotAvailable(slot, true);
            for (int32_t type = 0; type < kItemTypeCount; ++type)
                c->inventory->SetTypeAllowed(type, true);
        }
        hero.inventory->SetHasBelt(true);
        merchant.SetMerchant(true);
        merchant.SetMerchantKind(MerchantKinds::kWeaponsArmor);
        merchant.inventory->SetSize(kMerchantBackpackCells);
        Hush();
    }

    // An item of the type whose icon covers the cells given, worth the value.
    std::unique_ptr<Item> Make(const std::string& name, ItemType type, int cellsWide = 1, int cellsHigh = 1,
                               int32_t value = 100)
    {
        templates.push_back(MakeTemplate(name, type, value));
        templates.back()->SetIcon("ITEMS/" + name + ".png", "");
        templates.back()->iconWidth = 48 * cellsWide;
        templates.back()->iconHeight = 48 * cellsHigh;
        return Item::CreateFromTemplate(services, *templates.back());
    }

    Item* Give(Character& owner, std::unique_ptr<Item> item, int32_t slot)
    {
        Item* given = item.get();
        EXPECT_TRUE(owner.inventory->PlaceItem(item, slot, *level));
        if (slot < Slots::kEquipmentCount)
            owner.inventory->EquipItemAt(*level, slot);
        return given;
    }

    void SetShift(bool held) { ui->keyboard.OnKeyMessage(held ? msg::kKeyDown : msg::kKeyUp, key::kShift); }

    // The hero trades with the merchant: his inventory beside the merchant's goods.
    void Trade(int32_t kind = MerchantKinds::kWeaponsArmor)
    {
        merchant.SetMerchantKind(kind);
        hero.ai.target = &merchant;
        ui->WindowAt(WindowSlot::Inventory).SetOpen(true);
        ui->WindowAt(WindowSlot::SellWindow).SetOpen(true);
    }

    void SetGold(uint32_t gold)
    {
        hero.inventory->RemoveGold(hero.inventory->GetGold());
        hero.inventory->AddGold(gold);
    }

    Character merchant{services};
    std::vector<std::unique_ptr<ItemTemplate>> templates;
};

TEST_F(ItemDragDropTest, TheOffHandTakesAWeaponAsSlotTwoAShieldAsSlotFourAndATwoHanderFillsBothHands)
{
    const struct
    {
        const char* name;
        ItemType type;
        int dropCode;
        int32_t lands;
    } cases[] = {
        {"a sword on the off hand", ItemType::Sword, kHero + 4, Slots::kLeftHand},
        {"a shield on the off hand", ItemType::Shield, kHero + 4, Slots::kShield},
        {"a sword on the weapon hand", ItemType::Sword, kHero + 3, Slots::kRightHand},
        // The weapon hand takes no shield: it goes back to the cell it came from.
        {"a shield on the weapon hand", ItemType::Shield, kHero + 3, Slots::kFirstBackpack},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        hero.inventory->DeleteAllItems();
        Item* item = Give(hero, Make(c.name, c.type, 1, 2), Slots::kFirstBackpack);
        ui->PickUpItem(level.get(), &hero, kHero + Slots::kFirstBackpack);
        ASSERT_EQ(ui->heldItem.get(), item);
        ui->UseItem(level.get(), &hero, c.dropCode);
        EXPECT_EQ(ui->heldItem, nullptr);
        int32_t at = -1;
        EXPECT_EQ(hero.inventory->FindItemAt(c.lands, &at), item);
        EXPECT_EQ(at, c.lands);
    }
    // A shield put on the off hand's second weapon swaps with it: the weapon comes onto the cursor.
    hero.inventory->DeleteAllItems();
    Item* dagger = Give(hero, Make("dagger", ItemType::Sword, 1, 2), Slots::kLeftHand);
    Item* buckler = Give(hero, Make("buckler", ItemType::Shield, 2, 2), Slots::kFirstBackpack);
    ui->PickUpItem(level.get(), &hero, kHero + Slots::kFirstBackpack);
    ui->UseItem(level.get(), &hero, kHero + Slots::kShield);
    EXPECT_EQ(hero.inventory->ItemAt(Slots::kShield), buckler);
    EXPECT_EQ(ui->heldItem.get(), dagger);
    ui->ReturnHeldItem(level.get(), nullptr);

    // A bow lies in one hand and is reached from either hand's place.
    hero.inventory->DeleteAllItems();
    Item* bow = Give(hero, Make("bow", ItemType::Bow, 1, 3), Slots::kLeftHand);
    for (const int code : {kHero + 2, kHero + 3, kHero + 4})
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(hero.inventory->ItemAt(HeldHandSlot(*hero.inventory, SlotCodes::InventorySlotOf(code))),
                  bow);
    }
    ui->PickUpItem(level.get(), &hero, kHero + 3);
    EXPECT_EQ(ui->heldItem.get(), bow);
    EXPECT_EQ(ui->heldSlot, Slots::kLeftHand);
}

TEST_F(ItemDragDropTest, AnItemThatDoesNotFitGoesBackUnlessItsPlaceWasTakenMeanwhile)
{
    Item* helmet = Give(hero, Make("helmet", ItemType::Helmet, 2, 2), Slots::kFirstBackpack);
    ui->PickUpItem(level.get(), &hero, kHero + 18);
    ASSERT_EQ(ui->heldItem.get(), helmet);
    EXPECT_EQ(ui->heldSlot, Slots::kFirstBackpack);
    // A ring's slot refuses a helmet: it is back in its cells with the error sound.
    f.sound.ClearCalls();
    ui->UseItem(level.get(), &hero, kHero + Slots::kRing1);
    EXPECT_EQ(ui->heldItem, nullptr);
    EXPECT_EQ(hero.inventory->ItemAt(Slots::kFirstBackpack), helmet);
    EXPECT_GE(f.sound.CountCalls("PlaySample"), 1);

    // Where it came from now holds something else: it stays on the cursor.
    ui->PickUpItem(level.get(), &hero, kHero + 17);
    Give(hero, Make("cap", ItemType::Helmet), Slots::kFirstBackpack);
    ui->UseItem(level.get(), &hero, kHero + Slots::kRing1);
    EXPECT_EQ(ui->heldItem.get(), helmet);
    // Over a window but on no slot: only the error sound, the item stays held.
    ui->UseItem(level.get(), &hero, UiIds::kNone);
    EXPECT_EQ(ui->heldItem.get(), helmet);
}

TEST_F(ItemDragDropTest, BuyingTakesThePriceSellingPaysAnEighthAndTheStashAndGamblerAskTheirOwn)
{
    Trade();
    SetGold(1000);
    // Buying: a cell of the hero's pack takes the merchant's piece and its price.
    Item* axe = Give(merchant, Make("axe", ItemType::Axe, 2, 3, 300), Slots::kFirstBackpack);
    const uint32_t price = axe->GetValue();
    ui->PickUpItem(level.get(), &merchant, kMerchant + 17);
    ui->UseItem(level.get(), &hero, kHero + 17);
    EXPECT_EQ(hero.inventory->ItemAt(17), axe);
    EXPECT_EQ(hero.inventory->GetGold(), 1000 - price);
    EXPECT_EQ(merchant.inventory->ItemAt(17), nullptr);

    // Selling: the merchant shelves it at his first free place, wherever it was dropped, and pays an eighth.
    Give(merchant, Make("shelved", ItemType::Boots, 1, 1, 50), Slots::kFirstBackpack);
    ui->PickUpItem(level.get(), &hero, kHero + 17);
    ui->UseItem(level.get(), &merchant, kMerchant + 60);
    EXPECT_EQ(ui->heldItem, nullptr);
    EXPECT_EQ(ui->heldOwner, &merchant);
    EXPECT_EQ(merchant.inventory->ItemAt(18), axe);
    EXPECT_EQ(hero.inventory->GetGold(), 1000 - price + axe->GetSellPrice());

    // Too dear: the hero says so and the piece stays on the cursor, Shift or not.
    SetGold(10);
    for (const bool shift : {false, true})
    {
        SCOPED_TRACE(shift);
        Hush();
        SetShift(shift);
        ui->PickUpItem(level.get(), &merchant, kMerchant + 18);
        if (!shift)
            ui->UseItem(level.get(), &hero, kHero + 17);
        EXPECT_EQ(ui->heldItem.get(), axe);
        EXPECT_TRUE(Said(46));
        EXPECT_EQ(hero.inventory->GetGold(), 10u);
        SetShift(false);
        ui->ReturnHeldItem(level.get(), nullptr);
        EXPECT_EQ(merchant.inventory->ItemAt(18), axe);
    }

    // The gambler asks his gamble price for an unknown piece, shows it when bought, and counts the gamble.
    merchant.inventory->DeleteAllItems();
    Trade(MerchantKinds::kGambler);
    std::unique_ptr<Item> secret = Make("secret", ItemType::Ring, 1, 1, 200);
    secret->identified = false;
    Item* ring = Give(merchant, std::move(secret), 17);
    const uint32_t gamble = ring->GetGamblePrice();
    SetGold(gamble);
    ui->PickUpItem(level.get(), &merchant, kMerchant + 17);
    ui->UseItem(level.get(), &hero, kHero + 20);
    EXPECT_EQ(hero.inventory->ItemAt(20), ring);
    EXPECT_TRUE(ring->identified);
    EXPECT_EQ(hero.inventory->GetGold(), 0u);
    EXPECT_EQ(hero.stats.statistics[15], 1);

    // The stash: both ways free, and it keeps what it is given where it was put.
    merchant.inventory->DeleteAllItems();
    Trade(MerchantKinds::kStash);
    SetGold(5);
    ui->PickUpItem(level.get(), &hero, kHero + 20);
    ui->UseItem(level.get(), &merchant, kMerchant + 40);
    EXPECT_EQ(merchant.inventory->ItemAt(40), ring);
    ui->PickUpItem(level.get(), &merchant, kMerchant + 40);
    ui->UseItem(level.get(), &hero, kHero + 30);
    EXPECT_EQ(hero.inventory->ItemAt(30), ring);
    EXPECT_EQ(hero.inventory->GetGold(), 5u);

    // The heads-up bar's pet button reaches the pet's pack while the hero trades: what goes there is bought
    // all the same, and refused when too dear.
    merchant.inventory->DeleteAllItems();
    Trade();
    Item* bow = Give(merchant, Make("bow", ItemType::Bow, 1, 3, 200), 17);
    SetGold(bow->GetValue() - 1);
    Hush();
    ui->PickUpItem(level.get(), &merchant, kMerchant + 17);
    ui->UseItem(level.get(), &pet, kPet + 17);
    EXPECT_EQ(ui->heldItem.get(), bow);
    EXPECT_TRUE(Said(46));
    SetGold(bow->GetValue());
    ui->UseItem(level.get(), &pet, kPet + 17);
    EXPECT_EQ(pet.inventory->ItemAt(17), bow);
    EXPECT_EQ(hero.inventory->GetGold(), 0u);
}

TEST_F(ItemDragDropTest, ShiftSendsAnItemAcrossTheTradeToTheBeltOrTheFirstFreePlace)
{
    Trade();
    SetGold(1000);
    Item* potion = Give(merchant, Make("potion", ItemType::Potion, 1, 1, 20), 17);
    Item* boots = Give(merchant, Make("boots", ItemType::Boots, 2, 2, 40), 18);
    Item* ring = Give(hero, Make("ring", ItemType::Ring, 1, 1, 80), 17);
    SetShift(true);
    ui->PickUpItem(level.get(), &merchant, kMerchant + 17);
    ui->PickUpItem(level.get(), &merchant, kMerchant + 18);
    ui->PickUpItem(level.get(), &hero, kHero + 17);
    SetShift(false);
    EXPECT_EQ(ui->heldItem, nullptr);
    EXPECT_EQ(hero.inventory->ItemAt(Slots::kFirstBelt), potion);
    // The hero's pack fills column by column: the ring's cell went first, so the boots find 27.
    int32_t at = 0;
    EXPECT_EQ(hero.inventory->FindItemAt(27, &at), boots);
    EXPECT_EQ(at, 27);
    EXPECT_EQ(merchant.inventory->ItemAt(17), ring);
    EXPECT_EQ(hero.inventory->GetGold(),
              1000 - potion->GetValue() - boots->GetValue() + ring->GetSellPrice());

    // Between the hero's and the pet's packs with both open.
    ui->WindowAt(WindowSlot::SellWindow).SetOpen(false);
    ui->WindowAt(WindowSlot::PetInventory).SetOpen(true);
    SetShift(true);
    ui->PickUpItem(level.get(), &hero, kHero + 27);
    SetShift(false);
    EXPECT_EQ(pet.inventory->ItemAt(17), boots);
}

TEST_F(ItemDragDropTest, AScrollStacksIntoItsBookBelowTwentyChargesAndAGemGoesIntoAFreeSocket)
{
    const struct
    {
        const char* name;
        const char* book;
        int32_t charges;
        bool stacks;
    } cases[] = {
        {"19 charges", "Book of Town Portals", 19, true},
        {"20 charges", "Book of Town Portals", 20, false},
        {"another spell's book", "Book of Identify", 3, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        hero.inventory->DeleteAllItems();
        std::unique_ptr<Item> made = Make(c.book, ItemType::Book, 2, 2);
        made->usesLeft = c.charges;
        Item* book = Give(hero, std::move(made), 17);
        std::unique_ptr<Item> scroll = Make("Town Portal Scroll", ItemType::Scroll);
        scroll->usesLeft = 1;
        Item* held = Give(hero, std::move(scroll), 40);
        ui->PickUpItem(level.get(), &hero, kHero + 40);
        ui->UseItem(level.get(), &hero, kHero + 28);
        if (c.stacks)
        {
            EXPECT_EQ(ui->heldItem, nullptr);
            EXPECT_EQ(book->usesLeft, c.charges + 1);
        }
        else
        {
            // The scroll takes the book's place and the book comes onto the cursor.
            EXPECT_EQ(ui->heldItem.get(), book);
            EXPECT_EQ(hero.inventory->ItemAt(28), held);
            EXPECT_EQ(book->usesLeft, c.charges);
        }
        ui->heldItem.reset();
    }

    // A fire gem: four times the resistance on a shield, fire damage on a weapon; one socket each.
    const auto fireGem = [&]
    {
        std::unique_ptr<Item> gem = Make("ruby", ItemType::Gem);
        auto fire = Passive(EffectTypes::kAddDamageType, 5.0f);
        fire->name = "FIRE";
        gem->AddEffectOwned(std::move(fire));
        return gem;
    };
    hero.inventory->DeleteAllItems();
    std::unique_ptr<Item> made = Make("shield", ItemType::Shield, 2, 2);
    made->sockets = 1;
    Item* shield = Give(hero, std::move(made), Slots::kShield);
    made = Make("sword", ItemType::Sword, 1, 3);
    made->sockets = 1;
    Item* sword = Give(hero, std::move(made), Slots::kRightHand);
    for (Item* target : {shield, sword})
    {
        Item* gem = Give(hero, fireGem(), 50);
        ui->PickUpItem(level.get(), &hero, kHero + 50);
        ui->UseItem(level.get(), &hero,
                    target == shield ? kHero + Slots::kShield : kHero + Slots::kRightHand);
        EXPECT_EQ(ui->heldItem, nullptr);
        ASSERT_EQ(target->contents.size(), 1u);
        EXPECT_EQ(target->contents[0].get(), gem);
    }
    EXPECT_FLOAT_EQ(shield->SumEffectValues(Activations::kPassive, EffectTypes::kPercentFireResistance),
                    20.0f);
    EXPECT_FLOAT_EQ(hero.inventory->GetEffectTotal(EffectTypes::kPercentFireResistance), 20.0f);
    ASSERT_EQ(sword->damageKinds.size(), 1u);
    EXPECT_EQ(sword->damageKinds[0], DamageTypes::kFire);
    EXPECT_EQ(sword->damageKindValues[0], 5);
    // No free socket left: the weapon hand takes no gem, which goes back to its cell.
    Item* third = Give(hero, fireGem(), 50);
    ui->PickUpItem(level.get(), &hero, kHero + 50);
    ui->UseItem(level.get(), &hero, kHero + Slots::kRightHand);
    EXPECT_EQ(ui->heldItem, nullptr);
    EXPECT_EQ(hero.inventory->ItemAt(50), third);
    EXPECT_EQ(sword->contents.size(), 1u);
}

TEST_F(ItemDragDropTest, ClicksOnTheWindowsPickUpAndPutDownAndTheWorldTakesWhatIsDroppedBesideThem)
{
    ui->WindowAt(WindowSlot::Inventory).SetOpen(true);
    Frame();
    Item* sword = Give(hero, Make("sword", ItemType::Sword, 1, 3), 17);
    // The first cell of the hero's grid, then the weapon hand.
    PressAt(540, 390);
    ASSERT_EQ(ui->heldItem.get(), sword);
    PressAt(600, 150);
    EXPECT_EQ(ui->heldItem, nullptr);
    EXPECT_EQ(hero.inventory->ItemAt(Slots::kRightHand), sword);
    // Picked up again and let go over the world on the left half: it lies in the level.
    PressAt(600, 150);
    ASSERT_EQ(ui->heldItem.get(), sword);
    const int before = CountItems(*level);
    PressAt(200, 300);
    EXPECT_EQ(ui->heldItem, nullptr);
    EXPECT_EQ(CountItems(*level), before + 1);
}
} // namespace

// Random clicks over the trades and the packs: every item stays in exactly one place, and the hero's gold
// changes only by the price of what crossed between him and a merchant.
class ItemDragDropPropertyTest : public ItemDragDropTest
{
  public:
    enum class Scene
    {
        HeroTrades,
        HeroGambles,
        HeroAtStash,
        PetTrades,
        HeroAndPet,
        HeroAlone,
    };

    void Stock()
    {
        const auto give = [&](Character& owner, const char* name, ItemType type, int w, int h, int32_t slot,
                              int sockets = 0, bool known = true)
        {
            std::unique_ptr<Item> item =
                Make(name, type, w, h, 60 + 10 * static_cast<int32_t>(templates.size()));
            item->sockets = sockets;
            item->identified = known;
            if (!known)
                item->AddEffectOwned(Passive(EffectTypes::kStrength, 2.0f));
            Give(owner, std::move(item), slot);
        };
        give(hero, "sword", ItemType::Sword, 1, 3, Slots::kRightHand, 1);
        give(hero, "shield", ItemType::Shield, 2, 2, Slots::kShield, 2);
        give(hero, "helmet", ItemType::Helmet, 2, 2, Slots::kHelmet);
        give(hero, "ring", ItemType::Ring, 1, 1, Slots::kRing1);
        give(hero, "gem", ItemType::Gem, 1, 1, 17);
        give(hero, "bow", ItemType::Bow, 1, 3, 18);
        give(hero, "armour", ItemType::Shirt, 2, 3, 19);
        give(hero, "boots", ItemType::Boots, 2, 2, 22, 2);
        give(pet, "collar", ItemType::Necklace, 1, 1, Slots::kNecklace);
        give(pet, "garnet", ItemType::Gem, 1, 1, 17);
        give(pet, "band", ItemType::Ring, 1, 1, 18);
        const bool gambler = merchant.party.merchantKind == MerchantKinds::kGambler;
        give(merchant, "axe", ItemType::Axe, 2, 3, 17, 0, !gambler);
        give(merchant, "greaves", ItemType::Boots, 2, 2, 19, 1, !gambler);
        give(merchant, "opal", ItemType::Gem, 1, 1, 21);
        give(merchant, "pendant", ItemType::Necklace, 1, 1, 22, 0, !gambler);
        give(merchant, "targe", ItemType::Shield, 2, 2, 23, 1);
        give(merchant, "glaive", ItemType::Polearm, 1, 4, 25);
        SetGold(700);
    }

    void Enter(Scene scene)
    {
        switch (scene)
        {
        case Scene::HeroTrades:
            Trade();
            break;
        case Scene::HeroGambles:
            Trade(MerchantKinds::kGambler);
            break;
        case Scene::HeroAtStash:
            Trade(MerchantKinds::kStash);
            break;
        case Scene::PetTrades:
            pet.ai.target = &merchant;
            hero.ai.target = &merchant;
            ui->WindowAt(WindowSlot::PetTradeInventory).SetOpen(true);
            ui->WindowAt(WindowSlot::SellWindow).SetOpen(true);
            break;
        case Scene::HeroAndPet:
            ui->WindowAt(WindowSlot::Inventory).SetOpen(true);
            ui->WindowAt(WindowSlot::PetInventory).SetOpen(true);
            break;
        case Scene::HeroAlone:
            ui->WindowAt(WindowSlot::Inventory).SetOpen(true);
            break;
        }
    }

    // The centres of every cell and slot of the open item windows, and points of the world beside them.
    std::vector<MousePoint> Targets() const
    {
        std::vector<MousePoint> points;
        const auto grid = [&](int left, int top, int columns, int rows)
        {
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    points.push_back({left + 48 * c + 24, top + 48 * r + 24});
        };
        for (const WindowSlot slot :
             {WindowSlot::Inventory, WindowSlot::PetInventory, WindowSlot::PetTradeInventory})
        {
            if (!ui->IsOpen(slot))
                continue;
            const auto& layout = static_cast<const InventoryWindow&>(ui->WindowAt(slot)).layout;
            grid(static_cast<int>(layout.gridHitLeft), 378, 10, 4);
            for (size_t i = 0; i < layout.places.size(); ++i)
                if (layout.shown[i])
                    points.push_back({static_cast<int>(layout.places[i].x + layout.places[i].width / 2),
                                      static_cast<int>(layout.places[i].y + layout.places[i].height / 2)});
        }
        if (ui->IsOpen(WindowSlot::SellWindow))
            grid(13, 41, 10, 11);
        // The heads-up bar's pet button, which takes what is dropped on it into the pet's pack.
        if (const UiButton* button = ui->Get<WindowSlot::HudBar>().petInventoryButton)
        {
            const MousePoint centre{static_cast<int>(button->GetX()) + 25,
                                    static_cast<int>(button->GetY()) + 25};
            if (button->HitId(centre) == UiIds::kPetInventory)
                points.push_back(centre);
        }
        if (!ui->IsOpen(WindowSlot::SellWindow) && !ui->IsOpen(WindowSlot::PetInventory))
            for (const MousePoint world : {MousePoint{100, 200}, MousePoint{300, 500}})
                points.push_back(world);
        return points;
    }

    // Every item in reach, with how often each is met: the packs and what their items hold, the cursor, the
    // question popup and the level.
    std::map<const Item*, int> Census() const
    {
        std::map<const Item*, int> seen;
        const std::function<void(const Item&)> count = [&](const Item& item)
        {
            ++seen[&item];
            for (const auto& inner : item.contents)
                if (inner)
                    count(*inner);
        };
        for (const Character* c : {&hero, &pet, &merchant})
            for (const auto& entry : c->inventory->Entries())
                count(*entry->item);
        if (ui->heldItem)
            count(*ui->heldItem);
        if (const Item* popupItem = ui->QuestionItem())
            count(*popupItem);
        for (auto* node = level->contents.items.Head(); node; node = node->next)
            count(*node->element);
        return seen;
    }

    // Which side of the counter an item is on: the merchant's (his pack, or the cursor when it came from
    // it), or the hero's.
    bool OnMerchantSide(const Item* item) const
    {
        if (ui->heldItem.get() == item)
            return ui->heldOwner == &merchant;
        for (const auto& entry : merchant.inventory->Entries())
            if (entry->item.get() == item)
                return true;
        return false;
    }

    struct Worth
    {
        bool merchantSide;
        uint32_t asked, paid;
    };
    std::map<const Item*, Worth> Worths(const std::map<const Item*, int>& census) const
    {
        std::map<const Item*, Worth> worths;
        for (const auto& [item, n] : census)
        {
            // The stash takes and gives for nothing.
            const bool stash = merchant.party.merchantKind == MerchantKinds::kStash;
            worths[item] = {OnMerchantSide(item), AskingPrice(merchant, *item),
                            stash ? 0 : item->GetSellPrice()};
        }
        return worths;
    }

    void Click(MousePoint at, bool right, bool shift)
    {
        ui->mouse.cursorX = at.x;
        ui->mouse.cursorY = at.y;
        SetShift(shift);
        ui->OnMouseMessage(right ? msg::kRButtonDown : msg::kLButtonDown, 0);
        Frame();
        ui->OnMouseMessage(right ? msg::kRButtonUp : msg::kLButtonUp, 0);
        SetShift(false);
        Frame();
    }
};

TEST_F(ItemDragDropPropertyTest, RandomClicksNeverLoseOrCopyAnItemOrACoin)
{
    const struct
    {
        const char* name;
        Scene scene;
    } scenes[] = {{"the hero trades", Scene::HeroTrades},        {"the hero gambles", Scene::HeroGambles},
                  {"the hero at his stash", Scene::HeroAtStash}, {"the pet trades", Scene::PetTrades},
                  {"the hero and the pet", Scene::HeroAndPet},   {"the hero alone", Scene::HeroAlone}};
    for (const auto& s : scenes)
        for (uint32_t seed = 1; seed <= 6; ++seed)
        {
            SCOPED_TRACE(testing::Message() << s.name << ", seed " << seed);
            ui->CloseAllWindows(level.get());
            for (Character* c : {&hero, &pet, &merchant})
                c->inventory->DeleteAllItems();
            ui->heldItem.reset();
            merchant.SetMerchantKind(MerchantKinds::kWeaponsArmor);
            hero.ai.target = nullptr;
            pet.ai.target = nullptr;
            if (s.scene == Scene::HeroGambles)
                merchant.SetMerchantKind(MerchantKinds::kGambler);
            Stock();
            Enter(s.scene);
            const std::map<const Item*, int> start = Census();
            std::mt19937 random(seed);
            uint64_t gold = hero.inventory->GetGold();
            for (int click = 0; click < 120; ++click)
            {
                const std::vector<MousePoint> targets = Targets();
                ASSERT_FALSE(targets.empty());
                const MousePoint at = targets[random() % targets.size()];
                const bool right = random() % 10 == 0;
                const bool shift = random() % 4 == 0;
                const std::map<const Item*, Worth> before = Worths(Census());
                Click(at, right, shift);
                const std::map<const Item*, int> now = Census();
                SCOPED_TRACE(testing::Message() << "click " << click << " at " << at.x << "," << at.y
                                                << (right ? " right" : "") << (shift ? " shift" : ""));
                ASSERT_EQ(now.size(), start.size());
                for (const auto& [item, n] : now)
                {
                    ASSERT_EQ(n, 1);
                    ASSERT_TRUE(start.count(item));
                    const Worth& was = before.at(item);
                    const bool merchantSide = OnMerchantSide(item);
                    if (was.merchantSide && !merchantSide)
                        gold -= was.asked;
                    else if (!was.merchantSide && merchantSide)
                        gold += was.paid;
                }
                ASSERT_EQ(hero.inventory->GetGold(), gold);
            }
        }
}
