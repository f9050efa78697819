// What the hand holds: the item on the cursor never lost, items used on characters and on other items,
// spells cast from the interface with their refusals, the belt keys and the quick-slot lookup.
#include "InterfaceFixture.h"

#include "characters/CharacterTables.h"
#include "data/EffectTables.h"
#include "data/Inventory.h"
#include "data/ItemEffect.h"
#include "platform/core/VirtualKeys.h"

namespace
{
// Two kinds of holding are tested. An item on the cursor has left its slot: heldItem owns it, and
// heldOwner and heldSlot say where it goes back. An item or spell waiting for a target is merely
// pointed at by heldUsable or heldSpell, and the item stays in the pack until it is used.
class GameUIHeldTest : public InterfaceTest
{
  public:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        MakeLevel();
        // A known spot, against which the place of a dropped item and the height of a floating
        // text are compared.
        hero.placement.position = {12.0f, 0.0f, -12.0f};
        Hush();
    }

    std::unique_ptr<Item> Make(const std::string& name, ItemType type)
    {
        templates.push_back(MakeTemplate(name, type, 10));
        return Item::CreateFromTemplate(services, *templates.back());
    }

    // Put into the pack at an inventory slot; the pack keeps it.
    Item* Give(Character& owner, std::unique_ptr<Item> item, int32_t slot)
    {
        // Read before the placing, because the pack then takes the item out of the pointer.
        Item* given = item.get();
        EXPECT_TRUE(owner.inventory->PlaceItem(item, slot, *level));
        return given;
    }

    // A scroll that works on an item instead of a character. Its target kind makes the interface
    // hold it until an item is chosen, and with a single use left it disappears from the pack once
    // it has worked.
    std::unique_ptr<Item> IdentifyScroll()
    {
        auto scroll = Make("Identify Scroll", ItemType::Scroll);
        scroll->target = static_cast<int32_t>(SpellTargetKind::Item);
        scroll->useable = true;
        scroll->usesLeft = 1;
        scroll->AddEffectOwned(std::make_unique<ItemEffect>(EffectTypes::kIdentify, true, Activations::kUsage,
                                                            kDurationInstant, 0.0f, 0.0f));
        return scroll;
    }

    // An unidentified ring with one hidden power.
    std::unique_ptr<Item> HiddenRing()
    {
        auto ring = Make("Ring", ItemType::Ring);
        ring->identified = false;
        ring->AddEffectOwned(Passive(EffectTypes::kStrength, 5.0f));
        return ring;
    }

    // Good for one use and without any effect of its own; tests that need to see who was treated
    // add one.
    std::unique_ptr<Item> Potion()
    {
        auto potion = Make("Health Potion", ItemType::Potion);
        potion->useable = true;
        potion->usesLeft = 1;
        return potion;
    }

    // Counts what lies in the level and not what is in packs, so a drop shows as one more and an
    // item that returned or vanished as no change.
    int ItemsInLevel() const
    {
        int count = 0;
        for (auto* node = level->contents.items.Head(); node; node = node->next)
            ++count;
        return count;
    }

    // Owns the templates, so that they outlast the call to Make that built an item from them.
    std::vector<std::unique_ptr<ItemTemplate>> templates;
};

TEST_F(GameUIHeldTest, AnItemOnTheCursorGoesBackToItsSlotWhenTheHeroDiesOrEverythingCloses)
{
    const struct
    {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and receive the fixture as an
        // argument.
        void (*end)(GameUIHeldTest&);
    } cases[] = {
        {"the hero dies",
         [](GameUIHeldTest& t)
         {
             t.hero.SetState(AiStates::kDead);
             // The interface gets a frame in which to notice the death; the other two cases act
             // through a direct call.
             t.Frame();
         }},
        {"every window closes", [](GameUIHeldTest& t) { t.ui->CloseAllWindows(t.level.get()); }},
        {"the game saves or changes level", [](GameUIHeldTest& t) { t.ui->PutBackHeldItem(t.level.get()); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Brings the hero back to life after the first case.
        hero.SetState(AiStates::kIdle);
        const int32_t slot = Slots::kFirstBackpack + 3;
        Item* potion = Give(hero, Potion(), slot);
        int32_t from = 0;
        // Hands over ownership of the item and writes the slot it came from, which is what the way
        // back depends on.
        ui->heldItem = hero.inventory->RemoveItem(slot, &from);
        ui->heldOwner = &hero;
        ui->heldSlot = from;
        ASSERT_TRUE(ui->IsHoldingItem());
        c.end(*this);
        EXPECT_FALSE(ui->IsHoldingItem());
        // Compares addresses: the very same item has to return, not an equal one.
        EXPECT_EQ(hero.inventory->ItemAt(slot), potion);
        // Empties the slot, since the next case puts its own potion there.
        hero.inventory->RemoveItem(slot, nullptr);
    }
}

TEST_F(GameUIHeldTest, AnItemWhoseSlotIsTakenFallsAtTheFeetAndMerchantStockVanishes)
{
    const int32_t slot = Slots::kFirstBackpack;
    // This potion was never in the pack. It merely claims the slot, which a second potion then
    // fills, so the way back is blocked.
    ui->heldItem = Potion();
    ui->heldOwner = &hero;
    ui->heldSlot = slot;
    Give(hero, Potion(), slot);
    const int before = ItemsInLevel();
    ui->PutBackHeldItem(level.get());
    EXPECT_FALSE(ui->IsHoldingItem());
    ASSERT_EQ(ItemsInLevel(), before + 1);
    // The head of the list is the newest item, and it has to lie where the hero stands.
    EXPECT_NEAR(level->contents.items.Head()->element->position.x, hero.placement.position.x, 0.01f);

    // A selling merchant's stock goes back to him or, when it cannot, nowhere.
    Character merchant(services);
    merchant.SetMerchant(true);
    merchant.SetMerchantKind(MerchantKinds::kWeapons);
    hero.ai.target = &merchant;
    // Fills the merchant's slot, so that the piece held from it cannot go back.
    Give(merchant, Potion(), slot);
    ui->heldItem = Potion();
    ui->heldOwner = &merchant;
    ui->heldSlot = slot;
    ui->DropHeldItem(level.get(), &hero);
    EXPECT_FALSE(ui->IsHoldingItem());
    // The one extra item is still the hero's own potion from above; the merchant's piece added
    // nothing to the ground.
    EXPECT_EQ(ItemsInLevel(), before + 1);
    // The merchant is a local of this test, so the hero must not go on pointing at him after it
    // ends.
    hero.ai.target = nullptr;
}

// Whatever the hero or the pet faces when a merchant's piece on the cursor is dropped in the world, it is
// still his until paid for: it goes back to his shelf, never onto the ground for nothing.
TEST_F(GameUIHeldTest, AMerchantsPieceDroppedInTheWorldGoesBackToHimWhoeverTheTradersFace)
{
    Character merchant(services);
    merchant.SetMerchant(true);
    merchant.SetMerchantKind(MerchantKinds::kWeapons);
    Character stranger(services);
    const struct
    {
        const char* name;
        // Both targets are set after the piece has been picked up, so the trade changes while it
        // is already on the cursor. Its owner has to be remembered with it and cannot be worked
        // out from whom the traders face.
        Character* heroFaces;
        Character* petFaces;
        bool slotTaken;
    } cases[] = {
        {"the hero's target was cleared", nullptr, nullptr, false},
        {"the hero faces someone else", &stranger, nullptr, false},
        {"the pet trades with him alone", nullptr, &merchant, false},
        {"his shelf was filled meanwhile", nullptr, nullptr, true},
    };
    const int32_t slot = Slots::kFirstBackpack;
    const uint32_t gold = hero.inventory->GetGold();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears away the potion that an earlier case returned to the shelf.
        merchant.inventory->DeleteAllItems();
        // The hero faces the merchant for the picking up, whatever the case sets afterwards.
        hero.ai.target = &merchant;
        Item* potion = Give(merchant, Potion(), slot);
        // A slot code is the base of the holder's window plus the inventory slot, so this names
        // the merchant's first pack slot.
        ui->PickUpItem(level.get(), &merchant, SlotCodes::kMerchant + slot);
        ASSERT_TRUE(ui->IsHoldingItem());
        hero.ai.target = c.heroFaces;
        pet.ai.target = c.petFaces;
        if (c.slotTaken)
            Give(merchant, Potion(), slot);
        const int before = ItemsInLevel();
        ui->DropHeldItem(level.get(), nullptr);
        EXPECT_FALSE(ui->IsHoldingItem());
        EXPECT_EQ(ItemsInLevel(), before);
        // With the slot filled by another potion the piece has no place to return to, and the
        // unchanged count is what shows that it did not fall to the ground.
        if (!c.slotTaken)
        {
            EXPECT_EQ(merchant.inventory->ItemAt(slot), potion);
        }
        // Putting the piece back neither charges the hero nor pays him.
        EXPECT_EQ(hero.inventory->GetGold(), gold);
    }
    // Both targets may point at locals of this test and are cleared before those are destroyed.
    hero.ai.target = nullptr;
    pet.ai.target = nullptr;
}

TEST_F(GameUIHeldTest, ItemsUsedOnCharactersKeepTheirRulesAndRefusals)
{
    const struct
    {
        const char* name;
        // Turns the plain potion, the level or the pet into what the case needs.
        void (*prepare)(GameUIHeldTest&, Item&);
        // The number of the expected refusal; 0 means that none is expected.
        int32_t refusal;
        // A used item has left its slot and been counted; a refused or waiting one has done
        // neither.
        bool used;
        bool held;
    } cases[] = {
        {"a potion is drunk and counted", [](GameUIHeldTest&, Item&) {}, 0, true, false},
        {"too weak for it",
         [](GameUIHeldTest&, Item& item)
         {
             // Asks for 999 of requirement kind 0, more than the hero has.
             item.requirementKinds = {0};
             item.requirementAmounts = {999};
         },
         28, false, false},
        {"a portal in the town",
         [](GameUIHeldTest& t, Item& item)
         {
             // Depth 0 is the town, where opening a portal is refused.
             t.level->depth = 0;
             item.AddEffectOwned(std::make_unique<ItemEffect>(
                 EffectTypes::kOpenPortal, true, Activations::kUsage, kDurationInstant, 0.0f, 0.0f));
         },
         32, false, false},
        {"pet food while the pet is in town",
         [](GameUIHeldTest& t, Item& item)
         {
             item.type = static_cast<int32_t>(ItemType::PetFood);
             t.pet.SetState(AiStates::kInTown);
         },
         41, false, false},
        {"an identify scroll waits for an item",
         [](GameUIHeldTest&, Item& item)
         {
             // The same potion now counts as a scroll aimed at an item. Using it on the hero is no
             // error and spends nothing; it is held until an item is chosen.
             item.type = static_cast<int32_t>(ItemType::Scroll);
             item.target = static_cast<int32_t>(SpellTargetKind::Item);
         },
         0, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Hush();
        // The lines from here to the statistic undo what earlier cases left: the town's depth, the
        // pet's absence, a scroll still held and a potion already counted.
        level->depth = 1;
        pet.SetState(AiStates::kIdle);
        ui->ClearHeldState(nullptr);
        hero.stats.statistics[12] = 0;
        const int32_t slot = Slots::kFirstBelt;
        Item* item = Give(hero, Potion(), slot);
        // Runs after the item is in the belt, so the belt accepts an ordinary potion and the
        // changes matter only when it is used.
        c.prepare(*this, *item);
        // Cleared this late so that a refusal's single sound is the only one counted.
        f.sound.ClearCalls();
        ui->PlaceHeldItem(level.get(), item, &hero, &hero, &hero);
        if (c.refusal)
        {
            EXPECT_TRUE(Said(c.refusal));
            EXPECT_EQ(f.sound.CountCalls("PlaySample"), 1);
        }
        EXPECT_EQ(hero.inventory->ItemAt(slot) == nullptr, c.used);
        EXPECT_EQ(hero.stats.statistics[12], c.used ? 1 : 0);
        EXPECT_EQ(ui->heldUsable == item, c.held);
        hero.inventory->RemoveItem(slot, nullptr);
    }
}

TEST_F(GameUIHeldTest, AHeldScrollIdentifiesTheItemOfASlotAndTwoHandedPlacesAnswerForEachOther)
{
    Item* scroll = Give(hero, IdentifyScroll(), Slots::kFirstBackpack);
    Item* ring = Give(hero, HiddenRing(), Slots::kFirstBackpack + 5);
    // The scroll is offered to the hero himself, but because it is aimed at an item it ends up
    // held, with the scroll still in its slot.
    ui->PlaceHeldItem(level.get(), scroll, &hero, &hero, &hero);
    ASSERT_EQ(ui->heldUsable, scroll);

    // Nothing in the slot: only the error sound, the scroll still held.
    f.sound.ClearCalls();
    // Slot 9 of the pack is empty; the scroll is in slot 0 and the ring in slot 5.
    ui->ApplyHeldToSlot(level.get(), &hero, SlotCodes::kHero + Slots::kFirstBackpack + 9);
    EXPECT_EQ(f.sound.CountCalls("PlaySample"), 1);
    EXPECT_EQ(ui->heldUsable, scroll);
    // A merchant's goods are not the hero's to work on.
    Character merchant(services);
    merchant.SetMerchant(true);
    // Silences earlier messages, so that the refusal found next comes from the merchant's slot.
    Hush();
    ui->ApplyHeldToSlot(level.get(), &merchant, SlotCodes::kMerchant);
    EXPECT_TRUE(Said(41));
    EXPECT_EQ(ui->heldUsable, scroll);

    ui->ApplyHeldToSlot(level.get(), &hero, SlotCodes::kHero + Slots::kFirstBackpack + 5);
    EXPECT_TRUE(ring->identified);
    EXPECT_EQ(ui->heldUsable, nullptr);
    // Its last use spent, the scroll is gone from the pack.
    EXPECT_EQ(hero.inventory->ItemAt(Slots::kFirstBackpack), nullptr);

    // A weapon in the hand's place answers for the shield's, and a shield for the hand's.
    for (const int32_t lying : {Slots::kLeftHand, Slots::kShield})
    {
        SCOPED_TRACE(lying);
        // This scroll lies in no pack, so the item, its holder and its user are set by hand
        // instead of through PlaceHeldItem.
        auto held = IdentifyScroll();
        ui->heldUsable = held.get();
        ui->heldUsableHolder = &hero;
        ui->heldUsableUser = &hero;
        auto hidden = HiddenRing();
        // The hidden ring is relabelled as a sword or a shield to suit the place it is put in.
        hidden->type = static_cast<int32_t>(lying == Slots::kLeftHand ? ItemType::Sword : ItemType::Shield);
        Item* weapon = Give(hero, std::move(hidden), lying);
        // The opposite place, which stays empty. For the sword the scroll is applied to the
        // shield's place, for the shield to the hand's, and both times the item lying in the other
        // one must be identified.
        const int32_t other = lying == Slots::kLeftHand ? Slots::kShield : Slots::kLeftHand;
        EXPECT_EQ(ui->ItemAtSlotCode(SlotCodes::kHero + lying), weapon);
        ui->ApplyHeldToSlot(level.get(), &hero, SlotCodes::kHero + other);
        EXPECT_TRUE(weapon->identified);
        // Emptied before the next round, which needs this place free.
        hero.inventory->RemoveItem(lying, nullptr);
    }
}

TEST_F(GameUIHeldTest, ARightClickOrADeadHeroDropsAHeldScrollOrSpell)
{
    Item* scroll = Give(hero, IdentifyScroll(), Slots::kFirstBackpack);
    ui->PlaceHeldItem(level.get(), scroll, &hero, &hero, &hero);
    ASSERT_TRUE(ui->IsHoldingForUse());
    ui->OnMouseMessage(msg::kRButtonDown, 0);
    // The press is followed by a frame before the release, as in a real click; the frame is where
    // the held scroll is let go.
    Frame();
    ui->OnMouseMessage(msg::kRButtonUp, 0);
    EXPECT_FALSE(ui->IsHoldingForUse());
    // The click did nothing else: the scroll is still in the pack, unused.
    EXPECT_EQ(hero.inventory->ItemAt(Slots::kFirstBackpack), scroll);
    EXPECT_EQ(scroll->usesLeft, 1);

    const auto find = Spell("Find Treasure");
    ui->heldSpell = find.get();
    // The second way of letting go, tried with a spell this time: the hero's death, seen by the
    // next frame.
    hero.SetState(AiStates::kDead);
    Frame();
    EXPECT_FALSE(ui->IsHoldingForUse());
}

TEST_F(GameUIHeldTest, CastingFromTheInterfaceRefusesWhatCannotBeCast)
{
    // Needs an evil character as its target, which makes the good one below the wrong side; the
    // other spell needs an item.
    auto bolt = Spell("Bolt");
    bolt->target = static_cast<int32_t>(SpellTargetKind::Character);
    bolt->targetAlignment = static_cast<int32_t>(Alignment::Evil);
    auto sight = Spell("Sight");
    sight->target = static_cast<int32_t>(SpellTargetKind::Item);
    Character friendly(services);
    friendly.party.alignment = Alignment::Good;
    const struct
    {
        const char* name;
        SpellTemplate* spell;
        // The fishing and the manaless hero have no target either, yet no text about a target is
        // expected of them, so state and mana are judged first.
        int32_t state;
        int32_t mana;
        Character* target;
        int32_t said;
        // Words that float in the world in addition to the numbered message; null means that none
        // may appear.
        const char* text;
        bool held;
    } cases[] = {
        {"fishing", bolt.get(), AiStates::kFishWait, 50, nullptr, 32, nullptr, false},
        {"no mana", bolt.get(), AiStates::kIdle, 0, nullptr, 16, nullptr, false},
        {"no target", bolt.get(), AiStates::kIdle, 50, nullptr, 32, "Spell must be cast on a target!", false},
        {"the wrong side", bolt.get(), AiStates::kIdle, 50, &friendly, 32,
         "Target is not the right alignment!", false},
        {"an item spell waits for an item", sight.get(), AiStates::kIdle, 50, nullptr, 0, nullptr, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Hush();
        ui->ClearHeldState(nullptr);
        // Emptied so that the text found at the head belongs to this case.
        level->contents.worldTexts.Clear();
        hero.SetState(c.state);
        hero.stats.mana = static_cast<float>(c.mana);
        hero.stats.maxMana = 50;
        // A null target stands for a pointer that rests on no character.
        ui->SetHovered(c.target, nullptr);
        ui->CastSpellAt(level.get(), c.spell, game);
        if (c.said)
        {
            EXPECT_TRUE(Said(c.said));
        }
        if (c.text)
        {
            ASSERT_FALSE(level->contents.worldTexts.IsEmpty());
            const WorldText& text = *level->contents.worldTexts.Head()->element;
            EXPECT_EQ(text.text, c.text);
            EXPECT_FLOAT_EQ(text.position.y, hero.placement.position.y + 7.0f);
        }
        else
            EXPECT_TRUE(level->contents.worldTexts.IsEmpty());
        EXPECT_EQ(ui->heldSpell == c.spell, c.held);
        // A refused or waiting cast must not reach the running game, which records whatever is
        // asked of it.
        EXPECT_TRUE(game.calls.empty());
    }
}

TEST_F(GameUIHeldTest, TheBeltKeysUseTheirSlotsItemOnTheHeroOrWithShiftOnThePet)
{
    // The added effect shows who drank the potion, because it turns up among that character's
    // usage effects.
    const auto healing = [this]
    {
        auto potion = Potion();
        potion->AddEffectOwned(std::make_unique<ItemEffect>(EffectTypes::kHp, true, Activations::kUsage,
                                                            kDurationInstant, 10.0f, 0.0f));
        return potion;
    };
    Give(hero, healing(), Slots::kFirstBelt);
    Item* fixed = Give(hero, healing(), Slots::kFirstBelt + 1);
    // Made unusable after it is in the belt, so the key finds an item there and must leave it
    // alone.
    fixed->useable = false;
    Give(hero, healing(), Slots::kFirstBelt + 2);
    // References to the live lists, so the sizes read further down are those after the latest key
    // press.
    const auto& heroEffects = hero.effectState.effects[Activations::kUsage];
    const auto& petEffects = pet.effectState.effects[Activations::kUsage];
    // Keys count from 1 and belt slots from 0, so key 1 uses the first slot and key 3 the one at
    // offset 2.
    Press(key::Digit(1));
    EXPECT_EQ(hero.inventory->ItemAt(Slots::kFirstBelt), nullptr);
    EXPECT_EQ(heroEffects.size(), 1u);
    EXPECT_EQ(hero.stats.statistics[12], 1);
    // An item that cannot be used from the belt stays.
    Press(key::Digit(2));
    EXPECT_EQ(hero.inventory->ItemAt(Slots::kFirstBelt + 1), fixed);
    Press(key::Digit(3), {key::kShift});
    EXPECT_EQ(hero.inventory->ItemAt(Slots::kFirstBelt + 2), nullptr);
    // Still the single effect from key 1, as the potion used with Shift went to the pet.
    EXPECT_EQ(heroEffects.size(), 1u);
    EXPECT_EQ(petEffects.size(), 1u);
}

TEST_F(GameUIHeldTest, FindQuickSlotAnswersTheFirstSlotOfAName)
{
    // Two slots share the name, and the lower index has to win.
    ui->quickSlots[3] = "Heal";
    ui->quickSlots[7] = "Heal";
    EXPECT_EQ(ui->FindQuickSlot("Heal"), 3);
    // Unlike the console's commands, the lookup minds upper and lower case; -1 means not found.
    EXPECT_EQ(ui->FindQuickSlot("heal"), -1);
}
} // namespace
