/*
 * Checks what follows once the player answers the prompt of a Magic Anvil, a Shrine of Learning or
 * Dorn's Statue. Tempt lays an object and puts the hero into the state of waiting for an answer;
 * Answer hands the chosen button to CompleteObjectActivation. Outcomes hang on random draws, so
 * most tests script them in the order in which the activation takes them, and a draw added or
 * moved there shifts the meaning of the numbers here. Results are read from the object's flags,
 * the level's prompt and lists, and the narrator.
 */
#include "characters/Character.h"

#include "data/Inventory.h"
#include "data/Item.h"
#include "data/MonsterTemplateSet.h"
#include "data/NameGenerator.h"
#include "tests/characters/ObjectFixtures.h"
#include "tests/support/RandScript.h"
#include "tools/formats/BlockTextWriter.h"
#include "world/level/Difficulty.h"
#include "world/level/SpellInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int32_t kAccept = 33;
constexpr int32_t kDecline = 34;
// Narrator event looked up with Said. It goes with the good outcomes, and also with the statue's
// gem branch when no gem is in stock.
constexpr int32_t kDornGoodVoice = 37;

class CharacterTemptingTest : public ::testing::Test
{
  protected:
    CharacterTemptingTest()
    {
        // The file has to be on disk before the set is built from it. Its lone record becomes
        // index 0, which the guardian test relies on. A fatal ASSERT cannot be used in a
        // constructor, hence EXPECT.
        formats::BlockTextWriter monsterFile;
        monsterFile.Open("MONSTER").Line("NAME", "Bone Guard").Line("ALIGNMENT", "EVIL").Close();
        EXPECT_TRUE(monsterFile.Save(n.world.folder.Path() + "MONSTERS/monsters.dat"));
        monsters = std::make_unique<MonsterTemplateSet>(nullptr, "MONSTERS\\monsters.dat");
        n.world.services.monsterTemplates = monsters.get();
        n.hero.placement.position = n.level.CellCentre(1, 1);
    }

    // The hero waits for the answer about the object.
    Item* Tempt(const std::string& name)
    {
        Item* object = n.Lay(name);
        n.hero.ai.interactionObject = object;
        n.hero.ai.aiState = AiStates::kObjectDialog;
        // Several tests tempt the same hero repeatedly. Clearing the narrator and the prompt makes
        // whatever is found afterwards the work of the latest answer.
        n.hero.narrator = {};
        n.level.prompts.messagePending = false;
        n.level.prompts.messageText.clear();
        return object;
    }

    void Answer(Item* placed = nullptr, int32_t button = kAccept)
    {
        n.hero.CompleteObjectActivation(names, n.level, button, placed);
    }

    // The answer with the generator's first draws scripted; what the answer left of the script is dropped.
    void AnswerDrawing(const std::vector<int>& draws, Item* placed = nullptr)
    {
        // Cleared on both sides: leftovers of an earlier script would be drawn first, and
        // leftovers of this one would reach later draws. Each ScriptGameRand call appends one
        // value.
        ClearGameRandScript();
        for (int draw : draws)
            ScriptGameRand({draw});
        Answer(placed);
        ClearGameRandScript();
    }

    void StockGems()
    {
        // The stock table is indexed by position in takeableGoods, so the garnet is looked up by
        // name. As the only entry given a weight, it is the sure pick.
        const std::vector<ItemTemplate*>& goods = n.items->takeableGoods;
        for (size_t i = 0; i < goods.size(); ++i)
            if (goods[i]->name == "Rough Garnet")
                n.level.tables.gemStockTable.SetWeight(static_cast<int>(i), 10);
    }

    std::vector<const Item*> ItemsNamed(const std::string& name) const
    {
        std::vector<const Item*> found;
        for (auto* node = n.level.contents.items.Head(); node; node = node->next)
            if (node->element->name == name)
                found.push_back(node->element);
        return found;
    }

    ObjectWorld n;
    std::unique_ptr<MonsterTemplateSet> monsters;
    NameGenerator names{"NAMES"};
};

TEST_F(CharacterTemptingTest, DecliningLeavesTheObjectUsable)
{
    for (const char* object : {"Magic Anvil", "Shrine of Learning", "Dorn's Statue"})
    {
        SCOPED_TRACE(object);
        Item* used = Tempt(object);
        Answer(nullptr, kDecline);
        // A refusal must free the hero as well as spare the object, or the hero would stay stuck
        // in the dialog.
        EXPECT_FALSE(used->activated);
        EXPECT_TRUE(used->interactive);
        EXPECT_EQ(n.hero.ai.interactionObject, nullptr);
        EXPECT_EQ(n.hero.ai.aiState, AiStates::kIdle);
        EXPECT_FALSE(n.level.prompts.messagePending);
    }
}

// The shrine never takes a statistic below 1 nor a skill below 0, shows the rolled amount, and cannot teach
// what was never trained.
TEST_F(CharacterTemptingTest, TheShrineChangesAStatisticOrASkill)
{
    struct Case
    {
        const char* what;
        // In drawing order: the kind of target (74 still picks a statistic, 75 already a skill),
        // the amount less one, the direction (19 still lowers, 20 already raises) and the index of
        // the statistic or skill.
        std::vector<int> draws;
        int32_t Character::Statistics::*statistic;
        int32_t skill;
        int32_t before;
        int32_t after;
        std::string message;
        bool good;
    };
    // Strength starts at 2 and the draw of 2 means 3 points: 2 - 3 = -1 is held at 1, while the
    // message still says 3. Charm magic goes from 1 to 0 the same way. The untrained skill stays
    // at 0 although its draws ask for a raise.
    const std::vector<Case> cases = {
        {"strength lowered",
         {0, 2, 0, 0},
         &Character::Statistics::strength,
         -1,
         2,
         1,
         "Oh no! Your \bStrength\b has been reduced by\n\b3 Points!\b",
         false},
        {"vitality raised",
         {74, 1, 20, 2},
         &Character::Statistics::vitality,
         -1,
         16,
         18,
         "Excellent! Your \bVitality\b has been raised by\n\b2 Points!\b",
         true},
        {"untrained skill", {75, 0, 50, 3}, nullptr, 3, 0, 0, "Nothing happens!", false},
        {"sword raised",
         {80, 2, 50, 0},
         nullptr,
         0,
         5,
         8,
         "Excellent! Your \bSword Skill\b has been raised by\n\b3 Points!\b",
         true},
        {"charm lowered",
         {100, 2, 19, 14},
         nullptr,
         14,
         1,
         0,
         "Oh no! Your \bCharm Magic Skill\b has been reduced by\n\b3 Points!\b",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int32_t& value = c.statistic ? n.hero.stats.*c.statistic : n.hero.stats.skills[c.skill];
        value = c.before;
        Item* shrine = Tempt("Shrine of Learning");
        AnswerDrawing(c.draws);
        EXPECT_EQ(value, c.after);
        EXPECT_EQ(n.level.prompts.messageText, c.message);
        EXPECT_EQ(ObjectWorld::Said(n.hero, kDornGoodVoice), c.good);
        EXPECT_TRUE(shrine->activated);
        EXPECT_EQ(n.hero.ai.aiState, AiStates::kIdle);
        EXPECT_EQ(n.hero.ai.interactionObject, nullptr);
    }
}

// Each roll of the anvil is tried in turn: sockets only below the maximum (drawing nothing when full),
// enchantment never for an artifact, unique powers never twice, and the loss of powers only for an item that
// has some.
TEST_F(CharacterTemptingTest, TheAnvilTriesItsRollsInTurn)
{
    struct Case
    {
        const char* what;
        // The draws line up with the rolls: sockets, enchantment, unique powers, loss of powers.
        // With full sockets the first is not drawn, so {60, 30, 10} starts at the enchantment,
        // which 60 misses, and 30 then misses the unique powers. Where the item itself must block
        // a roll, that roll is given 0, a hit, so that a miss cannot hide a broken condition.
        std::vector<int> draws;
        bool fullSockets, artifact, unique, magic;
        std::string result;
        bool good;
    };
    const std::string hammer = "A \bspectral hammer\b crashes down upon your \bLong Sword\b - and ";
    const std::string nothing = "You place your \bLong Sword\b upon the \bAnvil\b but ... nothing happens!";
    const std::vector<Case> cases = {
        {"sockets",
         {19, 1},
         false,
         false,
         false,
         false,
         hammer + "you discover that new \bSockets\b have been added!",
         true},
        {"full sockets draw nothing", {60, 30, 10}, true, false, false, false, nothing, false},
        {"an artifact is not enchanted", {0, 30, 10}, true, true, false, false, nothing, false},
        {"a unique item stays as it is", {60, 0, 10}, true, false, true, false, nothing, false},
        {"no powers to take", {60, 30, 0}, true, false, false, false, nothing, false},
        {"powers taken",
         {60, 30, 5},
         true,
         false,
         false,
         true,
         hammer + "removes all powers from your item!",
         false},
        {"unique",
         {60, 24},
         true,
         false,
         false,
         false,
         hammer + "your item is imbued with unique powers!",
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Item* anvil = Tempt("Magic Anvil");
        std::unique_ptr<Item> sword = n.Make("Long Sword");
        sword->iconHeight = 3;
        // Three sockets on an icon three cells high count as full. An empty sword takes the socket
        // roll of 19 instead, and the next draw, 1, gives it 2 sockets.
        sword->sockets = c.fullSockets ? 3 : 0;
        sword->artifact = c.artifact;
        sword->unique = c.unique;
        if (c.magic)
            sword->AddEffect(
                ItemEffect(EffectTypes::kStrength, true, Activations::kPassive, kDurationAlways, 2.0f, 0.0f));
        AnswerDrawing(c.draws, sword.get());
        EXPECT_EQ(n.level.prompts.messageText, c.result);
        EXPECT_EQ(ObjectWorld::Said(n.hero, kDornGoodVoice), c.good);
        EXPECT_TRUE(anvil->activated);
        // This check hangs on the case's label, so renaming the case would skip it without a
        // failure.
        if (std::string(c.what) == "sockets")
        {
            EXPECT_EQ(sword->sockets, 2);
        }
        if (std::string(c.what) == "powers taken")
        {
            EXPECT_EQ(sword->GetEffectCount(Activations::kPassive), 0);
        }
    }
}

TEST_F(CharacterTemptingTest, AnAnvilWithoutAnItemIsSpentSilently)
{
    Item* anvil = Tempt("Magic Anvil");
    Answer();
    EXPECT_TRUE(anvil->activated);
    EXPECT_FALSE(n.level.prompts.messagePending);
    EXPECT_EQ(n.hero.ai.aiState, AiStates::kIdle);

    // Unlike an empty anvil, one that is given an item it cannot improve does tell the player so.
    Item* second = Tempt("Magic Anvil");
    std::unique_ptr<Item> bread = n.Make("Bread");
    Answer(bread.get());
    EXPECT_TRUE(second->activated);
    EXPECT_EQ(n.level.prompts.messageText,
              "You place your \bBread\b upon the \bAnvil\b but ... nothing happens!");
}

// Rolls that add no magic stop after the game's bound, as for an item that can take no affix: the anvil says
// nothing happened and is spent. Each scripted roll of the weakest magic draws a lone flat bonus too small
// to count, unflipped, and no element.
TEST_F(CharacterTemptingTest, AnEnchantmentThatNeverTakesEnds)
{
    Item* anvil = Tempt("Magic Anvil");
    std::unique_ptr<Item> cap = n.Make("Cap");
    // Full sockets skip the socket draw, which makes the leading 0 the enchantment roll, and a
    // hit.
    cap->sockets = cap->iconHeight;
    std::vector<int> draws = {0};
    // Nine draws make up one attempt, so 100 attempts use 900. With the leading 0 that is 901 of
    // the 902 values, and just the marker 12345 is left. Another attempt, or a later roll drawn
    // after the failed enchantment, would use up the marker; one attempt fewer would leave ten
    // values.
    for (int roll = 0; roll < 100; ++roll)
        draws.insert(draws.end(), {0, 0, 0, 0, 50, 0, 50, 70, 50});
    draws.push_back(12345);
    ClearGameRandScript();
    for (int draw : draws)
        ScriptGameRand({draw});
    Answer(cap.get());
    EXPECT_EQ(GameRandScriptLeft(), 1);
    ClearGameRandScript();
    EXPECT_EQ(n.level.prompts.messageText,
              "You place your \bCap\b upon the \bAnvil\b but ... nothing happens!");
    EXPECT_EQ(cap->GetEffectCount(Activations::kPassive), 0);
    EXPECT_TRUE(anvil->activated);
    EXPECT_FALSE(ObjectWorld::Said(n.hero, kDornGoodVoice));
}

TEST_F(CharacterTemptingTest, TheStatueGivesTwoGems)
{
    StockGems();
    Item* statue = Tempt("Dorn's Statue");
    {
        // 49 still gives gems; the next test shows that 50 already brings the guardian.
        ScopedRandScript script({49});
        Answer();
    }
    EXPECT_EQ(ItemsNamed("Rough Garnet").size(), 2u);
    EXPECT_EQ(n.level.prompts.messageText, "Two \bRough Garnet\b gemstones pop from the \bStatue\b!");
    EXPECT_TRUE(ObjectWorld::Said(n.hero, kDornGoodVoice));
    EXPECT_TRUE(statue->activated);
}

TEST_F(CharacterTemptingTest, TheStatueCallsUpAGuardian)
{
    n.level.tables.deepMonsterTable.SetWeight(0, 5);
    Tempt("Dorn's Statue");
    {
        ScopedRandScript script({50});
        Answer();
    }
    // The hero is not on the level's character list, so its head is the summoned guardian.
    auto* node = n.level.contents.characters.Head();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->element->GetTemplateName(), "Bone Guard");
    // The message carries the guardian's own name rather than its template's, so it is read back
    // from the summoned character.
    EXPECT_EQ(n.level.prompts.messageText,
              "As you \bpry\b at the gemstones, a deep \brumbling\b echoes from the ground! \b" +
                  node->element->identity.name + "\b has been summoned to defend the \bStatue\b!");
    EXPECT_FALSE(ObjectWorld::Said(n.hero, kDornGoodVoice));
    const std::vector<const SpellInstance*> flashes = n.Instances();
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0]->modelPath, "SPELLS\\EFFECTS\\DISPEL\\dispel.mdl");
}

// Empty tables leave the message as it was: good on the gems' branch, bad on the guardian's.
TEST_F(CharacterTemptingTest, EmptyTablesLeaveNothingHappening)
{
    for (const int draw : {0, 100})
    {
        SCOPED_TRACE(draw);
        Tempt("Dorn's Statue");
        {
            ScopedRandScript script({draw});
            Answer();
        }
        EXPECT_EQ(n.level.prompts.messageText, "Nothing happens!");
        EXPECT_EQ(ObjectWorld::Said(n.hero, kDornGoodVoice), draw == 0);
        EXPECT_EQ(n.level.contents.characters.Head(), nullptr);
    }
}

TEST(ObjectLevelTest, FollowsTheDepthAndDifficulty)
{
    // The second argument can pull the result below the first or push it above: with 0, a 4
    // becomes 1; with 1, a 7 stays 7; with 2 and 3, a 10 becomes 16 and 23.
    EXPECT_EQ(ObjectLevel(4, 0), 1);
    EXPECT_EQ(ObjectLevel(1, 0), 1);
    EXPECT_EQ(ObjectLevel(10, 3), 23);
    EXPECT_EQ(ObjectLevel(10, 2), 16);
    EXPECT_EQ(ObjectLevel(7, 1), 7);
}
} // namespace
