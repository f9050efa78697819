/*
 * Drives the way a character uses the objects of a level: fountains, thrones, fishing holes,
 * stairs, portals, the anvil, the shrine and the statue. A test lays an object with Approach,
 * calls ActivateObject once, and reads the outcome from the character's AI state and stats, the
 * object's activated flag, and the prompts, travel request and world texts of the level.
 * GoogleTest builds a new fixture for each test, but the cases looped over inside one test share
 * its world, so the loops reset whatever an earlier case could have left behind.
 */
#include "characters/Character.h"

#include "data/Inventory.h"
#include "data/Item.h"
#include "engine/model/ModelInstance.h"
#include "tests/characters/ObjectFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The narrator event expected from the anvil, the shrine and the statue alike.
constexpr int32_t kTemptDornVoice = 36;

class CharacterObjectsTest : public ::testing::Test
{
  protected:
    // The object lies in the room and the character stands on it, told to use it.
    Item* Approach(Character& c, const std::string& name)
    {
        // These fields are set by hand, so a test starts at the moment of use and no walking to
        // the object has to be simulated.
        Item* object = n.Lay(name);
        c.placement.position = object->position;
        c.ai.interactionObject = object;
        c.ai.aiState = AiStates::kActivateObject;
        return object;
    }

    // The skinned model has to be written before the ModelInstance that names the same path is
    // made. Only the hero gets one, which is what separates it from the pet at the fishing hole.
    void GivePole()
    {
        n.world.WriteSkinned("PLAYER/POLE/pole.sms", {"IDLE", "FISHCAST", "FISHIDLE"});
        n.hero.visuals.poleModel = std::make_unique<ModelInstance>(
            n.world.services.device, n.world.cache, n.world.settings, "PLAYER/POLE/pole.sms", "", "");
    }

    ObjectWorld n;
};

// The limit is inclusive: at 14.0 the fountain is used, at 14.01 it is not.
TEST_F(CharacterObjectsTest, AnObjectIsUsedFrom14UnitsAway)
{
    for (const float distance : {14.0f, 14.01f})
    {
        SCOPED_TRACE(distance);
        Item* fountain = Approach(n.pet, "Mana Fountain");
        // Approach has put the pet on the fountain, so the pet is moved away along x afterwards.
        n.pet.placement.position = fountain->position + Vec3{distance, 0.0f, 0.0f};
        n.pet.ActivateObject(0.0f, n.level);
        // Comparing floats exactly is sound here, because distance holds the very literal 14.0f
        // from the list.
        EXPECT_EQ(fountain->activated, distance == 14.0f);
    }
}

// Each fountain refreshes what its table says, cures poison where it says so, and speaks only for the hero.
TEST_F(CharacterObjectsTest, FountainsRefreshAsTheirKindSays)
{
    struct Case
    {
        const char* fountain;
        int32_t voice;
        const char* text;
        bool life, stamina, mana, cures;
    };
    const Case cases[] = {
        {"Wellness Fountain", 42, "You Feel Refreshed!", true, true, true, true},
        {"Healing Fountain", 45, "You Feel Healthy!", true, false, false, true},
        {"Mana Fountain", 42, "You Mind Feels Clearer!", false, false, true, false},
        {"Stamina Fountain", 43, "You Feel Rested!", false, true, false, false},
    };
    // Four fountains for two drinkers make eight runs. With Mana Fountain, for example, life and
    // stamina stay at 1, mana goes from 0 to 30 and the poison stays.
    for (Character* drinker : {&n.hero, &n.pet})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.fountain) + (drinker == &n.hero ? " hero" : " pet"));
            Character& d = *drinker;
            d.stats.maxLife = 50;
            d.stats.life = 1.0f;
            d.stats.maxStamina = 50;
            d.stats.stamina = 1.0f;
            d.stats.maxMana = 30;
            d.stats.mana = 0.0f;
            // Mana Fountain leaves the poison in place, so without this the Stamina Fountain run
            // would start with the effect of the run before it.
            d.ClearEffects();
            // The poison is a strength effect of -1 that carries the name POISON; the check below
            // looks it up by that name, not by its type.
            d.ApplyEffect(n.level, ObjectWorld::Effect(EffectTypes::kStrength, -1.0f, 30, "POISON"), 0,
                          nullptr, false);
            // Wellness Fountain and Mana Fountain share voice 42, so an event left from an earlier
            // run could pass for the one expected now. The old world texts are cleared for the
            // same reason.
            n.hero.narrator = {};
            n.level.ClearWorldTexts();
            Item* fountain = Approach(d, c.fountain);
            d.ActivateObject(0.0f, n.level);
            EXPECT_FLOAT_EQ(d.stats.life, c.life ? 50.0f : 1.0f);
            EXPECT_FLOAT_EQ(d.stats.stamina, c.stamina ? 50.0f : 1.0f);
            EXPECT_FLOAT_EQ(d.stats.mana, c.mana ? 30.0f : 0.0f);
            EXPECT_EQ(d.HasEffectNamed("POISON"), !c.cures);
            EXPECT_TRUE(fountain->activated);
            EXPECT_EQ(d.ai.aiState, AiStates::kIdle);
            WorldText* text = n.LastText();
            if (drinker == &n.hero)
            {
                EXPECT_TRUE(ObjectWorld::Said(n.hero, c.voice));
                ASSERT_NE(text, nullptr);
                EXPECT_EQ(text->text, c.text);
                EXPECT_FLOAT_EQ(text->fadeRate, 0.6f);
                EXPECT_TRUE(text->largeFont);
                // The text floats 6 units above the drinker.
                EXPECT_FLOAT_EQ(text->position.y, d.placement.position.y + 6.0f);
            }
            else
            {
                // The pet drinks with the same effect on its stats, but neither the hero's
                // narrator queue nor the level's texts may gain an entry.
                EXPECT_EQ(n.hero.narrator.narratorQueue.size(), 0u);
                EXPECT_EQ(text, nullptr);
            }
        }
}

// Mana is already 30 of 30, so nothing can be gained, yet the fountain is spent and its text
// appears.
TEST_F(CharacterObjectsTest, AManaFountainAtFullManaIsStillUsedUp)
{
    n.hero.stats.maxMana = 30;
    n.hero.stats.mana = 30.0f;
    Item* fountain = Approach(n.hero, "Mana Fountain");
    n.hero.ActivateObject(0.0f, n.level);
    EXPECT_TRUE(fountain->activated);
    ASSERT_NE(n.LastText(), nullptr);
    EXPECT_EQ(n.LastText()->text, "You Mind Feels Clearer!");
    // A used object is forgotten on the next visit.
    n.hero.ai.interactionObject = fountain;
    // The first use left the hero idle, so both the object and the state are set again to stage a
    // second visit.
    n.hero.ai.aiState = AiStates::kActivateObject;
    n.hero.ActivateObject(0.0f, n.level);
    EXPECT_EQ(n.hero.ai.interactionObject, nullptr);
    EXPECT_EQ(n.hero.ai.aiState, AiStates::kIdle);
}

// Both objects return the hero to idle without being marked as used and without raising a message
// or a question.
TEST_F(CharacterObjectsTest, APlainFountainAndAThroneDoNothing)
{
    for (const char* name : {"Fountain", "Throne"})
    {
        SCOPED_TRACE(name);
        Item* object = Approach(n.hero, name);
        n.hero.ActivateObject(0.0f, n.level);
        EXPECT_FALSE(object->activated);
        EXPECT_EQ(n.hero.ai.aiState, AiStates::kIdle);
        EXPECT_FALSE(n.level.prompts.messagePending || n.level.prompts.questionPending);
    }
}

// Without a pole the hero is told so; a pole in the belt or the pack counts; a character without a pole
// model (the pet) only stands at the hole.
TEST_F(CharacterObjectsTest, FishingNeedsAPole)
{
    // The hero has the pole model from here on but no pole item yet, so the refusal can only come
    // from the missing item.
    GivePole();
    Approach(n.hero, "Fishing Hole");
    n.hero.ActivateObject(0.0f, n.level);
    EXPECT_TRUE(n.level.prompts.messagePending);
    EXPECT_EQ(n.level.prompts.messageText, "You must have a fishing pole to go fishing.");
    EXPECT_EQ(n.hero.ai.aiState, AiStates::kIdle);

    // The pet is the reverse case: it carries the item but has no model, so it neither casts nor
    // causes a message.
    n.pet.PickUpItem(n.Make("Fishing Pole"), n.level);
    // The hero's refusal set this flag; it is cleared so that the checks below speak for the later
    // visits.
    n.level.prompts.messagePending = false;
    Approach(n.pet, "Fishing Hole");
    n.pet.ActivateObject(0.0f, n.level);
    EXPECT_FALSE(n.level.prompts.messagePending);
    EXPECT_EQ(n.pet.ai.aiState, AiStates::kIdle);

    // With both the model and the item, the same call now leads to the casting state.
    n.hero.PickUpItem(n.Make("Fishing Pole"), n.level);
    Approach(n.hero, "Fishing Hole");
    n.hero.ActivateObject(0.0f, n.level);
    EXPECT_EQ(n.hero.ai.aiState, AiStates::kFishCast);
    EXPECT_FALSE(n.level.prompts.messagePending);
}

// Activating stairs or a portal only files a request with the level: target depth, prompt and
// whether a portal is used. The hero turns idle but keeps the object as its interaction object.
TEST_F(CharacterObjectsTest, StairsAndPortalsAskTheTravelQuestion)
{
    struct Case
    {
        const char* object;
        int32_t target;
        const char* prompt;
        bool portal;
    };
    const Case cases[] = {
        {"Stairs Up", 0, "Return to town?", false},
        {"Stairs Down", 2, "Descend deeper into the dungeon?", false},
        {"Return To Town", 0, "Return to town?", true},
        {"Dungeon Portal", 7, "Return to the dungeon?", true},
    };
    // Dungeon Portal takes its target from this field, hence the 7 in its case; the prompt names
    // no depth.
    n.hero.journey.portalDepth = 7;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        // Starts each case from the level's own depth, so that Return To Town has to set 0 itself
        // and does not inherit the 2 from Stairs Down.
        n.level.travel.targetDepth = n.level.depth;
        Item* object = Approach(n.hero, c.object);
        n.hero.ActivateObject(0.0f, n.level);
        EXPECT_EQ(n.level.travel.targetDepth, c.target);
        EXPECT_EQ(n.level.travel.travelPrompt, c.prompt);
        EXPECT_EQ(n.level.travel.travelByPortal, c.portal);
        EXPECT_EQ(n.hero.ai.interactionObject, object);
        EXPECT_EQ(n.hero.ai.aiState, AiStates::kIdle);
    }
}

// The anvil raises a placement question, which also carries a position, while the shrine and the
// statue raise a plain question. All three put the hero in the dialog state. The \b in the texts
// is a real backspace character around the marked words, so it must match too.
TEST_F(CharacterObjectsTest, TheTemptingObjectsAskTheirQuestions)
{
    Item* anvil = Approach(n.hero, "Magic Anvil");
    n.hero.ActivateObject(0.0f, n.level);
    EXPECT_TRUE(ObjectWorld::Said(n.hero, kTemptDornVoice));
    EXPECT_EQ(n.hero.ai.aiState, AiStates::kObjectDialog);
    EXPECT_TRUE(n.level.prompts.placementQuestionPending);
    EXPECT_EQ(n.level.prompts.messageText, "Place an item on the \bMagic Anvil\b");
    EXPECT_EQ(n.level.prompts.acceptLabel, "Enchant");
    EXPECT_EQ(n.level.prompts.declineLabel, "Cancel");
    EXPECT_FLOAT_EQ(n.level.prompts.placementPosition.x, anvil->position.x);

    struct Case
    {
        const char* object;
        const char* text;
        const char* accept;
        const char* decline;
    };
    const Case cases[] = {
        {"Shrine of Learning",
         "The \bShrine of Learning\b awaits the patient student...\nWill you \btempt Dorn\b and read from "
         "the "
         "ancient text?",
         "Yes", "No"},
        {"Dorn's Statue",
         "\bDorn's Statue\b looms...\nWill you \btempt Dorn\b and \bpry\b the gems from the statue?", "Pry",
         "Leave"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        // All three objects speak the same event, so the narrator and the pending flag are reset
        // to prove that this object raised them.
        n.hero.narrator = {};
        n.level.prompts.questionPending = false;
        Approach(n.hero, c.object);
        n.hero.ActivateObject(0.0f, n.level);
        EXPECT_TRUE(ObjectWorld::Said(n.hero, kTemptDornVoice));
        EXPECT_EQ(n.hero.ai.aiState, AiStates::kObjectDialog);
        EXPECT_TRUE(n.level.prompts.questionPending);
        EXPECT_EQ(n.level.prompts.messageText, c.text);
        EXPECT_EQ(n.level.prompts.acceptLabel, c.accept);
        EXPECT_EQ(n.level.prompts.declineLabel, c.decline);
    }
}
} // namespace
