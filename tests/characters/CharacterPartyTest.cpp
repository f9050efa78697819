/*
 * Checks the ties between a master and its minions, along with the alignment, merchant roles and
 * gold of a character. AddMinion on the master and SetMaster on the minion keep two records in
 * step, the master's list and the minion's master pointer, and joining also hands the minion the
 * master's side. Other tests follow what depends on that tie, such as idle minions being sent at
 * an attacker. Most checks read the public state groups directly after one call, without running
 * any update step.
 */
#include "characters/Character.h"

#include "characters/Monster.h"
#include "characters/Player.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/ItemTemplate.h"
#include "data/MonsterTemplate.h"
#include "tests/characters/CharacterFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// The hero, and its pet made the way a new game makes it: a monster of the "Terrier" template with the pet
// flag, taken on as the hero's minion.
struct Party
{
    // The template is Neutral, like the side set on the pet below, so the change to the hero's
    // Good on joining can be seen.
    Party()
        : terrier("", "", "Terrier", "", static_cast<int32_t>(Alignment::Neutral), 15.0f, 20.0f, 10.0f, 40.0f,
                  10.0f, 50.0f, 72.0f, 10, 20, 20, 5, 0, 16, 16, 16, 16)
    {
        pet.party.isPet = true;
        pet.party.alignment = Alignment::Neutral;
        hero.AddMinion(&pet);
    }

    // Members are built in the order of declaration: the world first, because hero and pet take
    // its services, and the template before the pet made from it. They are destroyed in reverse,
    // so the pet goes before what it was built from.
    CharacterWorld world;
    Player hero{world.services, 0, 0, 0};
    MonsterTemplate terrier;
    Monster pet{world.services, terrier};
};
} // namespace

// Joining the hero makes the pet Good, sets its repath delay to 0.5 and limits its inventory to
// rings and necklaces. Leaving restores the Neutral side it had before, while the repath delay
// stays as it is.
TEST(CharacterPartyTest, TheHeroAsMaster)
{
    Party party;
    Monster& pet = party.pet;
    ASSERT_EQ(0, party.hero.IndexOfMinion(&pet));
    EXPECT_EQ(&party.hero, pet.party.master);
    EXPECT_EQ(0.5f, pet.placement.repathDelay);
    EXPECT_EQ(Alignment::Good, pet.party.alignment);
    // Goes through the whole range of item types, so a further type that becomes allowed for pets
    // fails here with its number.
    for (int32_t type = 0; type < kItemTypeCount; ++type)
    {
        const bool jewellery =
            type == static_cast<int32_t>(ItemType::Ring) || type == static_cast<int32_t>(ItemType::Necklace);
        EXPECT_EQ(jewellery, pet.inventory->IsTypeAllowed(type)) << type;
    }

    pet.SetMaster(nullptr);
    EXPECT_EQ(nullptr, pet.party.master);
    EXPECT_EQ(Alignment::Neutral, pet.party.alignment);
    EXPECT_EQ(0.5f, pet.placement.repathDelay);
}

// Taking the master away idles a character that is not dying, dead or on a town trip, drops its target and
// object, and keeps its side when it had no master.
TEST(CharacterPartyTest, SetMasterToNoneWithoutAMaster)
{
    // Target and object are declared outside the loop, so they outlive the characters that point
    // at them.
    CharacterWorld world;
    Character target(world.services);
    Item object(world.services);
    struct Case
    {
        int32_t state;
        int32_t after;
    };
    const Case cases[] = {
        {AiStates::kWander, AiStates::kIdle},
        {AiStates::kEngage, AiStates::kIdle},
        {AiStates::kDying, AiStates::kDying},
        {AiStates::kDead, AiStates::kDead},
        {AiStates::kLeavingForTown, AiStates::kLeavingForTown},
        {AiStates::kInTown, AiStates::kInTown},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.state);
        Character c(world.services);
        c.party.alignment = Alignment::Evil;
        c.SetState(test.state);
        c.ai.target = &target;
        c.ai.interactionObject = &object;
        // A value other than zero, so that the check for 0 below proves a reset.
        c.combat.attackTimer = 0.7f;
        c.SetMaster(nullptr);
        EXPECT_EQ(test.after, c.ai.aiState);
        EXPECT_EQ(nullptr, c.ai.target);
        EXPECT_EQ(nullptr, c.ai.interactionObject);
        EXPECT_EQ(0.0f, c.combat.attackTimer);
        EXPECT_EQ(Alignment::Evil, c.party.alignment);
        EXPECT_EQ(nullptr, c.party.master);
    }
}

// A pet with 1.5 life keeps fleeing when it changes masters; with 2.0 life the same change turns
// it idle. The exact limit between the two values is not pinned down.
TEST(CharacterPartyTest, KnockedOutPetKeepsItsStateUnderANewMaster)
{
    Party party;
    Monster& pet = party.pet;
    pet.stats.life = 1.5f;
    pet.SetState(AiStates::kFleeing);
    Character other(party.world.services);
    // The pet still belongs to the hero here, so this is a move from one master to another, as is
    // the return to the hero below.
    other.AddMinion(&pet);
    EXPECT_EQ(AiStates::kFleeing, pet.ai.aiState);
    pet.stats.life = 2.0f;
    party.hero.AddMinion(&pet);
    EXPECT_EQ(AiStates::kIdle, pet.ai.aiState);
}

// A minion is listed once, with the master it names; no character becomes its own master, however far up.
TEST(CharacterPartyTest, MinionListsKeepTheirMastersAndNoCircle)
{
    // The chain built first is leader, captain, soldier. Adding the captain a second time must not
    // list it twice.
    CharacterWorld world;
    Character leader(world.services);
    Character captain(world.services);
    Character soldier(world.services);
    leader.AddMinion(&captain);
    leader.AddMinion(&captain);
    EXPECT_EQ(1u, leader.party.minions.size());
    captain.AddMinion(&soldier);

    // Four calls that must change nothing: the captain under itself, the leader under the soldier
    // two steps below it, the captain under its own minion, and a null minion.
    captain.AddMinion(&captain);
    soldier.AddMinion(&leader);
    soldier.AddMinion(&captain);
    leader.AddMinion(nullptr);
    EXPECT_TRUE(captain.party.minions.size() == 1 && captain.party.minions[0] == &soldier);
    EXPECT_TRUE(soldier.party.minions.empty());
    EXPECT_EQ(nullptr, leader.party.master);
    EXPECT_EQ(&leader, captain.party.master);

    // The soldier changes sides: the captain's list lets it go.
    leader.AddMinion(&soldier);
    EXPECT_EQ(-1, captain.IndexOfMinion(&soldier));
    // The captain keeps index 0 in the leader's list and the soldier is appended at index 1.
    EXPECT_EQ(1, leader.IndexOfMinion(&soldier));
    EXPECT_EQ(&leader, soldier.party.master);

    // ClearMinions empties the list only; the former minions still name the leader as their
    // master.
    leader.ClearMinions();
    EXPECT_TRUE(leader.party.minions.empty());
    EXPECT_EQ(&leader, soldier.party.master);
}

// Idle minions without a target take the attacker as theirs, stop moving, anchor their path where
// they stand and start to approach. A minion already engaged with someone else is left alone.
TEST(CharacterPartyTest, AttackedMasterSendsItsIdleMinions)
{
    CharacterWorld world;
    Character master(world.services);
    Character attacker(world.services);
    Character busyWith(world.services);
    Character idle1(world.services), idle2(world.services), busy(world.services);
    for (Character* minion : {&idle1, &idle2, &busy})
    {
        master.AddMinion(minion);
        // Set to true so that the stop of the idle minions, and the undisturbed movement of the
        // busy one, can be told apart.
        minion->placement.moving = true;
        minion->placement.position = {1.0f, 0.0f, 2.0f};
    }
    busy.ai.target = &busyWith;
    busy.SetState(AiStates::kEngage);

    // No attacker, or the master itself as attacker, must not send anyone.
    master.OnAttackedBy(nullptr);
    master.OnAttackedBy(&master);
    EXPECT_EQ(nullptr, idle1.ai.target);

    master.OnAttackedBy(&attacker);
    for (Character* minion : {&idle1, &idle2})
    {
        EXPECT_EQ(&attacker, minion->ai.target);
        EXPECT_EQ(AiStates::kApproach, minion->ai.aiState);
        EXPECT_FALSE(minion->placement.moving);
        EXPECT_EQ(minion->placement.position, minion->placement.pathAnchor);
    }
    EXPECT_EQ(&busyWith, busy.ai.target);
    EXPECT_EQ(AiStates::kEngage, busy.ai.aiState);
    EXPECT_TRUE(busy.placement.moving);
}

// A charm of more than the character's level turns GOOD and EVIL round, never NEUTRAL, never the hero's.
TEST(CharacterPartyTest, CharmedAlignment)
{
    // The comparison is strict: at level 5 a charm of 5.0 leaves EVIL as it is, and 5.5 makes it
    // read GOOD. GetAlignment works this out when asked, from the stored side, the level, the
    // effect total and the master.
    Party party;
    struct Case
    {
        const char* name;
        Alignment alignment;
        int32_t level;
        float charm;
        bool heroIsMaster;
        Alignment reads;
    };
    const Case cases[] = {
        {"evil, charm equal to the level", Alignment::Evil, 5, 5.0f, false, Alignment::Evil},
        {"evil, charm above the level", Alignment::Evil, 5, 5.5f, false, Alignment::Good},
        {"good, charm above the level", Alignment::Good, 1, 6.0f, false, Alignment::Evil},
        {"neutral", Alignment::Neutral, 1, 99.0f, false, Alignment::Neutral},
        {"evil with the hero as master", Alignment::Evil, 1, 99.0f, true, Alignment::Evil},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Character c(party.world.services);
        c.party.alignment = test.alignment;
        c.stats.level = test.level;
        c.effectState.effectTotals[EffectTypes::kTurnAlignment] = test.charm;
        // The pointer is set directly because AddMinion would also overwrite the side under test
        // with the hero's.
        c.party.master = test.heroIsMaster ? &party.hero : nullptr;
        EXPECT_EQ(test.reads, c.GetAlignment());
    }
    party.hero.effectState.effectTotals[EffectTypes::kTurnAlignment] = 99.0f;
    EXPECT_EQ(Alignment::Good, party.hero.GetAlignment());

    // A new master passes on the side it shows.
    Character charmed(party.world.services);
    // The follower receives GOOD, the side the charmed character shows, not its stored EVIL. Its
    // own NEUTRAL is remembered and comes back once it has no master.
    charmed.party.alignment = Alignment::Evil;
    charmed.effectState.effectTotals[EffectTypes::kTurnAlignment] = 10.0f;
    Character follower(party.world.services);
    follower.party.alignment = Alignment::Neutral;
    charmed.AddMinion(&follower);
    EXPECT_EQ(Alignment::Good, follower.party.alignment);
    follower.SetMaster(nullptr);
    EXPECT_EQ(Alignment::Neutral, follower.party.alignment);
}

// Both roles leave something behind: the inventory keeps its merchant size after the merchant flag
// is taken away, and isStash stays set when the kind changes from stash to traveling.
TEST(CharacterPartyTest, MerchantRoles)
{
    CharacterWorld world;
    Character c(world.services);
    c.SetMerchant(true);
    EXPECT_TRUE(c.IsMerchant());
    EXPECT_EQ(kMerchantBackpackCells + Slots::kFirstBackpack, c.inventory->GetSlotCount());
    c.SetMerchant(false);
    EXPECT_FALSE(c.IsMerchant());
    EXPECT_EQ(kMerchantBackpackCells + Slots::kFirstBackpack, c.inventory->GetSlotCount());

    c.SetMerchantKind(MerchantKinds::kGambler);
    EXPECT_FALSE(c.party.isStash);
    c.SetMerchantKind(MerchantKinds::kStash);
    EXPECT_TRUE(c.party.isStash);
    c.SetMerchantKind(MerchantKinds::kTraveling);
    EXPECT_EQ(MerchantKinds::kTraveling, c.party.merchantKind);
    EXPECT_TRUE(c.party.isStash);
}

// Gold counts as gathered for the hero alone; taking more than the purse holds empties it.
TEST(CharacterPartyTest, GoldComesAndGoes)
{
    CharacterWorld world;
    Player hero(world.services, 0, 0, 0);
    Character other(world.services);
    // The cast gives both list entries the type Character*, without which the element type of the
    // braced list could not be deduced.
    for (Character* c : {static_cast<Character*>(&hero), &other})
    {
        c->AddGold(120);
        c->RemoveGold(20);
        EXPECT_EQ(100u, c->inventory->GetGold());
        // One more than the 100 left in the purse: the result is 0, with no wrap-around of the
        // unsigned amount.
        c->RemoveGold(101);
        EXPECT_EQ(0u, c->inventory->GetGold());
    }
    // The statistic counts what came in, so it stays at 120 although all the gold has been taken
    // away again.
    EXPECT_EQ(120, hero.stats.statistics[kStatisticGoldGathered]);
    EXPECT_EQ(0, other.stats.statistics[kStatisticGoldGathered]);

    // 120 plus INT32_MAX would overflow, so the sum is held at INT32_MAX.
    hero.AddStatistic(kStatisticGoldGathered, INT32_MAX);
    EXPECT_EQ(INT32_MAX, hero.stats.statistics[kStatisticGoldGathered]);
    // Both indexes lie just outside the valid range of 0 to kStatisticCount - 1; the calls only
    // have to return.
    hero.AddStatistic(kStatisticCount, 1);
    hero.AddStatistic(-1, 1);
}
