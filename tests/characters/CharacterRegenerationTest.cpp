/*
 * Exercises what time and death do to a character: life, mana and stamina coming back, tips for a
 * hero out of breath, the reward for a kill and the loot a victim yields. CharacterNumbers offers
 * a level with a hero, a pet and a stranger, and the tests move time forward by passing seconds to
 * the update calls. Effects act through effectTotals, which some tests fill directly and the
 * poison test has recomputed. Loot tests steer chance through a shared script of random draws,
 * which has to be emptied again so that it does not leak into later tests.
 */
#include "characters/Character.h"

#include "characters/ProgressTables.h"
#include "data/Inventory.h"
#include "data/Item.h"
#include "data/TipDatabase.h"
#include "tests/characters/CharacterNumbers.h"
#include "tests/data/ItemDoubles.h"
#include "tests/support/RandScript.h"
#include "tools/formats/BlockTextWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr int32_t kStaminaVoice = 17;

// Gives the test world a tips file with a single tip, for stamina, and switches tips on. The
// services borrow the database through a plain pointer, so this object has to stay alive while
// characters may ask for tips.
struct Tips
{
    explicit Tips(CharacterNumbers& n)
    {
        formats::BlockTextWriter writer;
        writer.Line("CONTEXT_TIP", "STAMINA", "Walk to get your breath back.");
        // The file has to be in place before the database is made from it on the next line.
        n.world.folder.Write("TIPS/tips.dat", writer.Str());
        database = std::make_unique<TipDatabase>("TIPS/tips.dat");
        n.world.services.tips = database.get();
        n.world.settings.SetInt(IntSetting::ShowTips, 1);
    }
    std::unique_ptr<TipDatabase> database;
};
} // namespace

TEST(CharacterRegenerationTest, LifeAndMana)
{
    CharacterNumbers n;
    n.pet.stats.life = 5.0f;
    n.pet.RegenerateLife(n.level, 1.0f);
    EXPECT_FLOAT_EQ(5.032f, n.pet.stats.life);
    n.stranger.stats.life = 5.0f;
    n.stranger.RegenerateLife(n.level, 1.0f);
    EXPECT_EQ(5.0f, n.stranger.stats.life);
    // A total of 100 over 0.5 s adds 0.8 life, which is 0.016 per point and second. Without it the
    // stranger regained nothing, unlike the pet.
    n.stranger.effectState.effectTotals[EffectTypes::kHpRecharge] = 100.0f;
    n.stranger.RegenerateLife(n.level, 0.5f);
    EXPECT_FLOAT_EQ(5.8f, n.stranger.stats.life);

    n.stranger.stats.maxMana = 35;
    n.stranger.RegenerateMana(1.0f);
    EXPECT_NEAR(1.0f, n.stranger.stats.mana, 1e-5f);
    n.stranger.effectState.effectTotals[EffectTypes::kManaRecharge] = 10.0f;
    n.stranger.RegenerateMana(0.5f);
    // The 1.0 from before, 0.5 for half a second at the basic rate, and 10 x 0.5 x 0.16 = 0.8 from
    // the recharge effect.
    EXPECT_NEAR(1.0f + 0.5f + 0.8f, n.stranger.stats.mana, 1e-5f);

    // The dead regain nothing.
    n.stranger.ai.aiState = AiStates::kDead;
    n.stranger.RegenerateMana(1.0f);
    EXPECT_NEAR(2.3f, n.stranger.stats.mana, 1e-5f);
}

TEST(CharacterRegenerationTest, RunningOutOfBreath)
{
    CharacterNumbers n;
    Tips tips(n);
    Character& hero = n.hero;
    hero.placement.canRun = true;
    hero.placement.moving = true;
    hero.stats.stamina = 1.0f;
    for (int frame = 0; frame < 3; ++frame)
    {
        // Asked for again on each pass, like a run key held down. The first 0.5 s uses up the
        // whole 1.0 of stamina, and from then on the request must neither restart the run nor push
        // the pool below 0.
        hero.SetRunning(true);
        hero.UpdateStamina(n.level, 0.5f);
        EXPECT_EQ(0.0f, hero.stats.stamina) << frame;
        EXPECT_FALSE(hero.placement.running) << frame;
    }
    EXPECT_TRUE(hero.stats.exhausted);
    EXPECT_TRUE(CharacterNumbers::Said(hero, kStaminaVoice));
    // Three breathless passes leave one tip in the queue, not three.
    EXPECT_EQ(std::deque<std::string>{"Walk to get your breath back."}, n.level.prompts.tipQueue);
    EXPECT_TRUE(n.world.services.tips->shown[static_cast<int>(TipContext::Stamina)]);

    // Walking on an empty pool brings nothing back; standing still does.
    hero.placement.moving = false;
    hero.UpdateStamina(n.level, 1.0f);
    EXPECT_FLOAT_EQ(2.0f, hero.stats.stamina);
    hero.placement.moving = true;
    hero.UpdateStamina(n.level, 1.0f);
    // Walking with something in the pool restores 1 a second, half of what standing still gave.
    EXPECT_FLOAT_EQ(3.0f, hero.stats.stamina);
    EXPECT_TRUE(hero.stats.exhausted);
    hero.stats.stamina = 26.0f;
    // No time passes, so the pool stays at 26 and the call merely reconsiders the flag. Exhaustion
    // outlasts the first points regained: at 3 it still held.
    hero.UpdateStamina(n.level, 0.0f);
    EXPECT_FALSE(hero.stats.exhausted);

    Character& monster = n.stranger;
    // With a maximum of -1 the pool is left as it is, neither refilled nor cut down to the
    // maximum.
    monster.stats.maxStamina = -1;
    monster.stats.stamina = 5.0f;
    monster.UpdateStamina(n.level, 1.0f);
    EXPECT_EQ(5.0f, monster.stats.stamina);
}

// A context tip shows once per game, only to the hero and only while tips are on; a tip passed over with
// tips off is still there to show later.
TEST(CharacterRegenerationTest, ContextTipsShowOncePerGame)
{
    CharacterNumbers n;
    Tips tips(n);
    n.world.settings.SetInt(IntSetting::ShowTips, 0);
    // This refusal must not mark the tip as shown, or the hero's successful call further down
    // would fail.
    EXPECT_FALSE(n.hero.ShowContextTip(n.level, TipContext::Stamina));
    n.world.settings.SetInt(IntSetting::ShowTips, 1);
    EXPECT_FALSE(n.pet.ShowContextTip(n.level, TipContext::Stamina));
    EXPECT_TRUE(n.level.prompts.tipQueue.empty());
    EXPECT_TRUE(n.hero.ShowContextTip(n.level, TipContext::Stamina));
    EXPECT_FALSE(n.hero.ShowContextTip(n.level, TipContext::Stamina));
    EXPECT_EQ(1u, n.level.prompts.tipQueue.size());
    // A context the tips file says nothing of is used up all the same.
    EXPECT_FALSE(n.hero.ShowContextTip(n.level, TipContext::Gem));
    EXPECT_TRUE(n.world.services.tips->shown[static_cast<int>(TipContext::Gem)]);
    // One past the last context: it has to be turned away before it is used as an index into
    // shown.
    EXPECT_FALSE(n.hero.ShowContextTip(n.level, static_cast<TipContext>(kTipContextCount)));
}

TEST(CharacterRegenerationTest, NobodyTiresInTown)
{
    CharacterNumbers n;
    const auto town = test_level::Town(n.world.services, n.world.folder.Path(), {-12.0f, 0.0f, -12.0f},
                                       {12.0f, 0.0f, 12.0f});
    Character& hero = n.hero;
    hero.placement.canRun = true;
    hero.SetRunning(true);
    hero.placement.moving = true;
    hero.stats.stamina = 10.0f;
    // The level passed in decides, not the one the hero was made in. Running for half a second in
    // town lifts the pool from 10 to 50 instead of draining it, and the run goes on.
    hero.UpdateStamina(*town, 0.5f);
    EXPECT_EQ(50.0f, hero.stats.stamina);
    EXPECT_TRUE(hero.placement.running);
}

// The poisoner gets the whole kill, once, however many steps the victim lies at no life.
TEST(CharacterRegenerationTest, DeathByPoisonRewardsThePoisoner)
{
    CharacterNumbers n;
    Character* poisoner = n.level.AddCharacter(std::make_unique<Character>(n.world.services), {});
    poisoner->identity.headIndex = 0;
    Character* victim = n.level.AddCharacter(std::make_unique<Character>(n.world.services), {});
    victim->stats.experienceValue = 40;
    victim->stats.fameValue = 0;
    victim->identity.isBoss = true;
    auto poison = CharacterNumbers::Effect(EffectTypes::kHpRecharge, -1000.0f, 10, "POISON");
    victim->ApplyEffect(n.level, std::move(poison), 0, poisoner, false);
    // RegenerateLife works from effectTotals, so the poison has to be counted in them before the
    // first step.
    victim->RecomputeEffectTotals();

    victim->RegenerateLife(n.level, 1.0f);
    victim->RegenerateLife(n.level, 1.0f);
    EXPECT_EQ(0.0f, victim->stats.life);
    EXPECT_EQ(40, poisoner->stats.experience);
    EXPECT_EQ(1, poisoner->stats.statistics[kStatisticMonstersDefeated]);
    EXPECT_EQ(1, poisoner->stats.statistics[kStatisticBossesDefeated]);
    // The poison is still listed, but its source is null, so a later step finds nobody to reward.
    // That fits the 40 points above, which would be 80 if both steps had paid.
    EXPECT_EQ(nullptr, victim->GetEffectAt(Activations::kUsage, 0)->source);
}

class CharacterLootTest : public ::testing::Test
{
  protected:
    // Returns a plain pointer to an item that the inventory owns from then on, hence the get()
    // before AddItemAuto. The fixture keeps the templates behind unique_ptr, so their addresses
    // hold when the vector grows. EXPECT is used because ASSERT needs a function returning void.
    Item* Carry(Character& c, ItemType type)
    {
        templates.push_back(MakeTemplate("loot" + std::to_string(templates.size()), type, 10));
        std::unique_ptr<Item> item = MakeItem(*templates.back());
        Item* raw = item.get();
        EXPECT_TRUE(c.inventory->AddItemAuto(item, n.level));
        return raw;
    }

    // How many draws DropLoot took of a long script that starts with the given ones.
    int DrawsOfDropLoot(Character& victim, std::initializer_list<int> first)
    {
        // The list is padded with zeros to 64 draws, so the number used is 64 less what is left.
        // Clearing first keeps old draws out of the count, and clearing afterwards keeps the
        // unused ones from later tests.
        std::vector<int> draws(first);
        draws.resize(64, 0);
        ClearGameRandScript();
        for (const int draw : draws)
            ScriptGameRand({draw});
        n.hero.DropLoot(n.level, victim);
        const int used = 64 - GameRandScriptLeft();
        ClearGameRandScript();
        return used;
    }

    CharacterNumbers n;
    std::vector<std::unique_ptr<ItemTemplate>> templates;
};

TEST_F(CharacterLootTest, GoldFindAddsAndTakesButNeverWraps)
{
    struct Case
    {
        float percent;
        uint32_t expected;
    };
    // The change is cut to whole coins: 50 % of 101 is 50.5, giving 101 + 50 = 151 or 101 - 50 =
    // 51. At -150 % the loss of 151 exceeds the purse, and the result is held at 0 where unsigned
    // arithmetic would wrap to 4294967246.
    for (const Case& test : {Case{0.0f, 101}, Case{50.0f, 151}, Case{-50.0f, 51}, Case{-150.0f, 0}})
    {
        SCOPED_TRACE(test.percent);
        Character victim(n.world.services);
        victim.inventory->AddGold(101);
        n.hero.effectState.effectTotals[EffectTypes::kPercentGoldDrop] = test.percent;
        n.hero.DropLoot(n.level, victim);
        EXPECT_EQ(test.expected, victim.inventory->GetGold());
    }
}

// Magic find counts up to 75 %; the hero's pack and items that already carry magic are left alone.
TEST_F(CharacterLootTest, MagicFindEnchantsWhatItMay)
{
    n.hero.effectState.effectTotals[EffectTypes::kPercentMagicalDrop] = 200.0f;
    Character victim(n.world.services);
    Carry(victim, ItemType::Potion);
    // One draw belongs to the call and one to the potion's chance. With 200 % held at 75, a draw
    // of 75 fails and leaves the potion plain for the next line, where 74 succeeds and the
    // enchantment takes further draws.
    EXPECT_EQ(2, DrawsOfDropLoot(victim, {0, 75}));
    EXPECT_LT(2, DrawsOfDropLoot(victim, {0, 74}));

    Character carrier(n.world.services);
    Item* charmed = Carry(carrier, ItemType::Potion);
    charmed->AddEffectOwned(std::make_unique<ItemEffect>(EffectTypes::kHp, true, Activations::kPassive,
                                                         kDurationAlways, 5.0f, 0.0f));
    Item* burning = Carry(carrier, ItemType::Potion);
    burning->damageKinds.push_back(DamageTypes::kFire);
    // Neither item gets a chance draw: an effect on the one and a damage kind on the other both
    // count as magic already.
    EXPECT_EQ(1, DrawsOfDropLoot(carrier, {0}));

    Character& hero = n.hero;
    Carry(hero, ItemType::Potion);
    n.stranger.effectState.effectTotals[EffectTypes::kPercentMagicalDrop] = 200.0f;
    ClearGameRandScript();
    ScriptGameRand({0, 0, 0, 0});
    n.stranger.DropLoot(n.level, hero);
    // Not even the first draw is taken when the victim is the hero.
    EXPECT_EQ(4, GameRandScriptLeft());
    ClearGameRandScript();
}

TEST_F(CharacterLootTest, QualityOfTheMagicByDepthAndDifficulty)
{
    for (int raw = 0; raw < 6; ++raw)
    {
        const ScopedRandScript script({raw});
        // All six raw draws end at quality 1, so chance has no say at depth 3 on difficulty 0.
        EXPECT_EQ(1, Character::RollLootQuality(3, 0)) << raw;
    }
    {
        // n = 4 is held at 2 on the first depth.
        const ScopedRandScript script({3});
        EXPECT_EQ(2, Character::RollLootQuality(1, 1));
    }
    {
        // Depth 5 at difficulty 2: low = ceil(3 x 1.5) + 1 = 6, n = 6 + 2, quality ceil(8 x 1.5) + 1.
        const ScopedRandScript script({2});
        EXPECT_EQ(13, Character::RollLootQuality(5, 2));
    }
}

TEST_F(CharacterLootTest, APetsKillCountsForTheHero)
{
    Character boss(n.world.services);
    boss.identity.isBoss = true;
    boss.stats.experienceValue = 10;
    boss.stats.fameValue = 5;
    n.pet.RewardKill(n.level, boss);
    EXPECT_EQ(1, n.hero.stats.statistics[kStatisticMonstersDefeated]);
    EXPECT_EQ(1, n.hero.stats.statistics[kStatisticBossesDefeated]);
    EXPECT_EQ(10, n.hero.stats.experience);
    // The hero receives the full 10 and the pet 5 besides, so 10 - 5 = 5; the pet's part is not
    // taken out of the hero's.
    EXPECT_EQ(5, n.hero.stats.experience - n.pet.stats.experience);
    EXPECT_EQ(5, n.hero.stats.fame);
    EXPECT_EQ(0, n.pet.stats.statistics[kStatisticMonstersDefeated]);
}
