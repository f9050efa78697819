/*
 * Lets the hero or his pet take items and checks who ends up with them and what the player is
 * told. PickUpFromLevel starts from an item lying in the level and PickUpItem from one handed over
 * with its ownership; both end in the inventory, the purse or, when there is no room, back on the
 * floor. The outcome is read from the inventories, the level's items, the tip queue and the hero's
 * voice lines.
 */
#include "characters/Character.h"

#include "data/Inventory.h"
#include "data/Item.h"
#include "tests/characters/ObjectFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr int32_t kPackFullVoice = 47;

class CharacterPickUpTest : public ::testing::Test
{
  protected:
    // Google Test builds a new fixture for each test, so purses, packs and the memory of shown
    // tips start over.
    ObjectWorld n;
};

TEST_F(CharacterPickUpTest, ThePetsGoldGoesToTheHerosPurse)
{
    Item* pile = n.level.CreateGold(120, n.level.CellCentre(2, 1));
    // The place and the name are copied before the pickup, because the pile leaves the level with
    // it and may no longer exist when the text is checked.
    const Vec3 where = pile->position;
    const std::string name = pile->name;
    n.pet.PickUpFromLevel(pile, n.level);
    EXPECT_EQ(n.hero.inventory->GetGold(), 120u);
    EXPECT_EQ(n.pet.inventory->GetGold(), 0u);
    EXPECT_FALSE(n.level.ContainsItem(pile));
    WorldText* text = n.LastText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, name);
    // The text with the pile's name floats 7 above the spot where the gold lay.
    EXPECT_FLOAT_EQ(text->position.y, where.y + 7.0f);
    EXPECT_FLOAT_EQ(text->scale, 0.75f);
}

TEST_F(CharacterPickUpTest, WithTheHeroDeadThePetKeepsTheGold)
{
    n.hero.ai.aiState = AiStates::kDead;
    n.pet.PickUpFromLevel(n.level.CreateGold(40, n.level.CellCentre(2, 1)), n.level);
    EXPECT_EQ(n.pet.inventory->GetGold(), 40u);
    EXPECT_EQ(n.hero.inventory->GetGold(), 0u);
}

// The sword lies again where the hero stands; the hero says so and sees the tip the first time only.
TEST_F(CharacterPickUpTest, AFullPackDropsTheItemAtTheFeet)
{
    n.FillUp(n.hero);
    n.hero.placement.position = n.level.CellCentre(1, 1);
    for (int time = 0; time < 2; ++time)
    {
        SCOPED_TRACE(time);
        // Voice and queue are emptied for both rounds so that the checks see this round alone.
        // What the level remembers of shown tips is kept, which is why the second round queues
        // none.
        n.hero.narrator = {};
        n.level.prompts.tipQueue.clear();
        Item* sword = n.Lay("Short Sword");
        // Set to show that the pickup lets go of its target even when the item could not be kept.
        n.hero.ai.interactionObject = sword;
        n.hero.PickUpFromLevel(sword, n.level);
        EXPECT_TRUE(n.level.ContainsItem(sword));
        EXPECT_FALSE(ObjectWorld::Carries(n.hero, sword));
        EXPECT_TRUE(ObjectWorld::Said(n.hero, kPackFullVoice));
        EXPECT_EQ(n.level.prompts.tipQueue.size(), time == 0 ? 1u : 0u);
        EXPECT_EQ(n.hero.ai.interactionObject, nullptr);
    }
    EXPECT_TRUE(n.TipShown(TipContext::InventoryFull));
}

TEST_F(CharacterPickUpTest, AFullPetGetsThePetTip)
{
    n.FillUp(n.pet);
    Item* sword = n.Lay("Short Sword");
    n.pet.PickUpFromLevel(sword, n.level);
    EXPECT_TRUE(n.level.ContainsItem(sword));
    EXPECT_TRUE(n.TipShown(TipContext::PetFull));
    EXPECT_FALSE(n.TipShown(TipContext::InventoryFull));
    EXPECT_FALSE(ObjectWorld::Said(n.hero, kPackFullVoice));
}

// An item from the floor fills only the empty place of its kind; a ring is never put on from the floor.
TEST_F(CharacterPickUpTest, ItemsFromTheFloorFillTheirEmptyPlace)
{
    Item* cap = n.Lay("Cap");
    n.hero.PickUpFromLevel(cap, n.level);
    EXPECT_EQ(n.hero.inventory->ItemAt(Slots::kHelmet), cap);
    EXPECT_FALSE(n.level.ContainsItem(cap));
    // The helmet place is taken by now, so the second cap must not replace the first and goes to
    // the pack.
    Item* second = n.Lay("Cap");
    n.hero.PickUpFromLevel(second, n.level);
    EXPECT_EQ(n.hero.inventory->ItemAt(Slots::kHelmet), cap);
    EXPECT_NE(n.hero.inventory->ItemAt(Slots::kFirstBackpack), nullptr);

    Item* ring = n.Lay("Gold Ring");
    n.hero.PickUpFromLevel(ring, n.level);
    EXPECT_EQ(n.hero.inventory->ItemAt(Slots::kRing1), nullptr);
    EXPECT_EQ(n.hero.inventory->ItemAt(Slots::kRing2), nullptr);
}

TEST_F(CharacterPickUpTest, AShieldNeedsBothPlacesEmpty)
{
    Item* first = n.Lay("Buckler");
    n.hero.PickUpFromLevel(first, n.level);
    EXPECT_EQ(n.hero.inventory->ItemAt(Slots::kShield), first);

    Character& pet = n.pet;
    // A sword in the left hand is enough to keep the buckler from being put on. The check compares
    // with the buckler and not with null, so it leaves open what else the place holds.
    n.Wear(pet, "Short Sword", Slots::kLeftHand);
    Item* second = n.Lay("Buckler");
    pet.PickUpFromLevel(second, n.level);
    EXPECT_NE(pet.inventory->ItemAt(Slots::kShield), second);
}

// A given item fills every empty place, so a cap waiting in the pack goes on with the sword.
TEST_F(CharacterPickUpTest, AGivenItemFillsEveryEmptyPlace)
{
    std::unique_ptr<Item> cap = n.Make("Cap");
    // The plain pointers are kept because the owners are given away below and could not name the
    // items afterwards.
    Item* capInPack = cap.get();
    n.hero.inventory->PlaceItem(cap, Slots::kFirstBackpack, n.level);
    std::unique_ptr<Item> sword = n.Make("Short Sword");
    Item* given = sword.get();
    n.hero.PickUpItem(std::move(sword), n.level);
    EXPECT_EQ(n.hero.inventory->ItemAt(Slots::kHelmet), capInPack);
    // Either hand will do; the choice of hand is left open here.
    EXPECT_TRUE(n.hero.inventory->ItemAt(Slots::kLeftHand) == given ||
                n.hero.inventory->ItemAt(Slots::kRightHand) == given);
}

TEST_F(CharacterPickUpTest, AnItemOutsideTheLevelIsNotTakenFromIt)
{
    // This cap belongs to the test and not to the level. Taking it would give it a second owner,
    // so the call must leave it alone, just as it must do nothing for null.
    std::unique_ptr<Item> loose = n.Make("Cap");
    n.hero.PickUpFromLevel(loose.get(), n.level);
    n.hero.PickUpFromLevel(nullptr, n.level);
    EXPECT_FALSE(ObjectWorld::Carries(n.hero, loose.get()));
    EXPECT_TRUE(n.hero.inventory->Entries().empty());
}
} // namespace
