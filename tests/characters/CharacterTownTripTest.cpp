/*
 * Checks the pet's errand to town: SendPetToTown starts it and sets the timer, and UpdateTownTrip
 * counts that down and settles the return. The pet comes back healed and cured, its loot is turned
 * into gold for the hero, and the prompt and narrator report it. The hero and the pet are linked
 * as master and minion, and the level's depth decides how long the trip lasts, with 0 standing for
 * the town itself.
 */
#include "characters/Character.h"

#include "data/Inventory.h"
#include "data/Item.h"
#include "tests/characters/ObjectFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr int32_t kPetLeftVoice = 39;
constexpr int32_t kPetReturnVoice = 40;

class CharacterTownTripTest : public ::testing::Test
{
  protected:
    CharacterTownTripTest()
    {
        n.hero.placement.position = n.level.CellCentre(1, 1);
        n.pet.placement.position = n.level.CellCentre(3, 2);
    }

    // The pet has arrived at its spot, away for that long.
    void Away(float seconds)
    {
        // Skips the walk: SendPetToTown leaves the pet in the leaving state, while the return is
        // settled from this one.
        n.pet.ai.aiState = AiStates::kInTown;
        n.pet.journey.townTripTimer = seconds;
    }

    ObjectWorld n;
};

TEST_F(CharacterTownTripTest, TheTripGrowsWithTheDepth)
{
    // Depth 3 gives 30 seconds, ten a level; 15 gives 120 and not 150, so that rate does not hold
    // all the way down. At depth 0 the pet stays put.
    for (const auto& [depth, seconds] : {std::pair{3, 30.0f}, {15, 120.0f}, {0, 0.0f}})
    {
        SCOPED_TRACE(depth);
        // The same hero and pet serve all depths, so a voice, state or timer left from one would
        // spoil the checks of the next.
        n.hero.narrator = {};
        n.pet.ai.aiState = AiStates::kIdle;
        n.pet.journey.townTripTimer = 0.0f;
        n.level.depth = depth;
        n.pet.SendPetToTown(n.level);
        EXPECT_FLOAT_EQ(n.pet.journey.townTripTimer, seconds);
        EXPECT_EQ(n.pet.ai.aiState, depth == 0 ? AiStates::kIdle : AiStates::kLeavingForTown);
        EXPECT_EQ(ObjectWorld::Said(n.hero, kPetLeftVoice), depth != 0);
    }
}

// The timer runs only while away; the pet comes back healed and cured, and says it has nothing to show.
TEST_F(CharacterTownTripTest, ThePetReturnsWhenTheTimeIsUp)
{
    n.pet.stats.maxLife = 40;
    n.pet.stats.life = 3.0f;
    n.pet.ApplyEffect(n.level, ObjectWorld::Effect(EffectTypes::kStrength, -1.0f, 60, "POISON"), 0, nullptr,
                      false);
    Away(30.0f);
    // 30 - 29.9 leaves 0.1, so the pet is still away. The further 0.2 takes the timer past its
    // end, and it is then set to 0 rather than left negative.
    n.pet.UpdateTownTrip(29.9f, n.level);
    EXPECT_EQ(n.pet.ai.aiState, AiStates::kInTown);
    EXPECT_FALSE(n.level.prompts.messagePending);
    n.pet.UpdateTownTrip(0.2f, n.level);
    EXPECT_EQ(n.pet.ai.aiState, AiStates::kIdle);
    EXPECT_FLOAT_EQ(n.pet.journey.townTripTimer, 0.0f);
    EXPECT_TRUE(ObjectWorld::Said(n.hero, kPetReturnVoice));
    EXPECT_EQ(n.level.prompts.messageText, "Your pet has returned from town.");
    EXPECT_FLOAT_EQ(n.pet.stats.life, 40.0f);
    EXPECT_FALSE(n.pet.HasEffectNamed("POISON"));
    EXPECT_EQ(n.hero.inventory->GetGold(), 0u);
}

// What the pet wears and what a quest wants stay; the rest fetches its selling price.
TEST_F(CharacterTownTripTest, TheLootIsSoldButWornAndWantedItemsStay)
{
    n.hero.AddQuest(n.MakeQuest(QuestKind::FindItem, 9, {0, 0, 1}, "Gold Ring"));
    Item* worn = n.Wear(n.pet, "Cap", Slots::kHelmet);
    std::unique_ptr<Item> ring = n.Make("Gold Ring");
    Item* wanted = ring.get();
    n.pet.inventory->PlaceItem(ring, Slots::kFirstBackpack, n.level);
    std::unique_ptr<Item> sword = n.Make("Short Sword");
    // Read now, because the sale takes the sword away.
    const uint32_t price = sword->GetSellPrice();
    n.pet.inventory->PlaceItem(sword, Slots::kFirstBackpack + 2, n.level);

    // Noted after the ring is in the pack, so that only the trip could change it: bringing a
    // wanted item home must not count as finding it again.
    const uint32_t found = n.hero.journey.quests[0]->progress[2];
    Away(5.0f);
    n.pet.UpdateTownTrip(6.0f, n.level);
    EXPECT_EQ(n.hero.inventory->GetGold(), price);
    EXPECT_EQ(n.level.prompts.messageText, "Your pet has returned from town, and has brought you\n\b" +
                                               std::to_string(price) + " Gold\b\nfrom the sale of items!");
    EXPECT_TRUE(ObjectWorld::Carries(n.pet, worn));
    EXPECT_TRUE(ObjectWorld::Carries(n.pet, wanted));
    EXPECT_EQ(n.pet.inventory->Entries().size(), 2u);
    EXPECT_EQ(n.hero.journey.quests[0]->progress[2], found);
}

TEST_F(CharacterTownTripTest, TheHeroInTownBringsThePetBackAtOnce)
{
    std::unique_ptr<Item> sword = n.Make("Short Sword");
    const uint32_t price = sword->GetSellPrice();
    n.pet.inventory->PlaceItem(sword, Slots::kFirstBackpack, n.level);
    Away(100.0f);
    n.level.depth = 0;
    // A hundredth of a second is enough here, although nearly 100 seconds are left on the timer.
    n.pet.UpdateTownTrip(0.01f, n.level);
    EXPECT_EQ(n.pet.ai.aiState, AiStates::kIdle);
    EXPECT_EQ(n.level.prompts.messageText, "Your pet meets you in town, and has brought you\n\b" +
                                               std::to_string(price) + " Gold\b\nfrom the sale of items!");

    // The sword is sold by now, so this second trip has nothing to sell and its message leaves out
    // the gold.
    Away(100.0f);
    n.pet.UpdateTownTrip(0.01f, n.level);
    EXPECT_EQ(n.level.prompts.messageText, "Your pet meets you in town.");
}

TEST_F(CharacterTownTripTest, APetWithoutAMasterReturnsInSilence)
{
    // The link is cut on both sides. Even at depth 4 the pet is then not sent, so Away forces the
    // trip to show that the return copes with a null master.
    n.hero.party.minions.clear();
    n.pet.party.master = nullptr;
    n.level.depth = 4;
    n.pet.SendPetToTown(n.level);
    EXPECT_EQ(n.pet.ai.aiState, AiStates::kIdle);
    Away(1.0f);
    n.pet.UpdateTownTrip(2.0f, n.level);
    EXPECT_EQ(n.pet.ai.aiState, AiStates::kIdle);
    EXPECT_FALSE(n.level.prompts.messagePending);
}
} // namespace
