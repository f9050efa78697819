/*
 * Checks how characters earn experience and fame, what a level or rank brings, and how
 * RaiseToLevel turns a character into a champion. Awards to a minion pass through its master,
 * which keeps the full amount and hands shares back, so tests read the results on both sides.
 * Level checks run inside AwardExperience, which is why an award of 0 is enough to trigger a level
 * already earned. Floating texts, spell instances and voices are read back from the level and the
 * hero as proof of what the player is shown.
 */
#include "characters/Character.h"

#include "characters/CharacterTables.h"
#include "characters/ProgressTables.h"
#include "data/SpellDatabase.h"
#include "data/SpellTemplate.h"
#include "platform/core/Random.h"
#include "tests/characters/CharacterNumbers.h"
#include "tests/support/RandScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace
{
// Both voices are spoken by the hero: the first for a level of its own, the second when its pet
// gains one.
constexpr int32_t kLevelUpVoice = 20;
constexpr int32_t kPetLevelUpVoice = 22;
} // namespace

TEST(CharacterExperienceTest, OneLevelPerAward)
{
    CharacterNumbers n;
    Character& c = n.stranger;
    // Level 2 starts at 847 experience, so 846 falls one short and the next single point crosses
    // the line.
    c.AwardExperience(n.level, nullptr, 846, false);
    EXPECT_EQ(1, c.stats.level);
    c.AwardExperience(n.level, nullptr, 1, false);
    EXPECT_EQ(2, c.stats.level);
    EXPECT_EQ(5, c.stats.statPoints);
    EXPECT_EQ(2, c.stats.skillPoints);

    CharacterNumbers m;
    Character& d = m.stranger;
    // 1500 is past both 847 and 1424, yet one award raises one level. The surplus is not lost: the
    // following award of 0 runs the check again and gives level 3.
    d.AwardExperience(m.level, nullptr, 1500, false);
    EXPECT_EQ(2, d.stats.level);
    d.AwardExperience(m.level, nullptr, 0, false);
    EXPECT_EQ(3, d.stats.level);
    // A loss larger than what is held stops at 0 instead of leaving negative experience.
    d.AwardExperience(m.level, nullptr, -5000, false);
    EXPECT_EQ(0, d.stats.experience);

    d.stats.level = kMaxCharacterLevel;
    // The second award would overflow a 32-bit sum. At the top level the experience may still
    // grow, but the level must stay where it is.
    d.AwardExperience(m.level, nullptr, INT32_MAX, false);
    d.AwardExperience(m.level, nullptr, INT32_MAX, false);
    EXPECT_EQ(kMaxCharacterLevel, d.stats.level);
    // A sum past the range stays at its top instead of wrapping round to nothing.
    EXPECT_EQ(INT32_MAX, d.stats.experience);
    // Silent levels: no show for a character the hero does not own.
    EXPECT_TRUE(m.level.contents.spellInstances.IsEmpty());
}

// The master keeps a minion's whole kill and hands half back to every minion fit to take it.
TEST(CharacterExperienceTest, SharesBetweenTheHeroAndItsMinions)
{
    CharacterNumbers n;
    Character second(n.world.services);
    Character hurt(n.world.services);
    Character away(n.world.services);
    n.hero.AddMinion(&second);
    n.hero.AddMinion(&hurt);
    n.hero.AddMinion(&away);
    // The last two minions are unfit for different reasons: hurt is a pet with just 1.5 life left,
    // and away is in town. The other two are fit, and second shows that a share does not depend on
    // the pet flag, since the test sets it on hurt alone.
    hurt.party.isPet = true;
    hurt.stats.life = 1.5f;
    away.ai.aiState = AiStates::kInTown;

    n.stranger.placement.position = {3.0f, 0.0f, 4.0f};
    n.pet.AwardExperience(n.level, &n.stranger, 100, false);
    // The half is not divided among the minions. From 100 the hero keeps 100 and two minions get
    // 50 each, so 200 is handed out in total.
    EXPECT_EQ(100, n.hero.stats.experience);
    EXPECT_EQ(50, n.pet.stats.experience);
    EXPECT_EQ(50, second.stats.experience);
    EXPECT_EQ(0, hurt.stats.experience);
    EXPECT_EQ(0, away.stats.experience);

    const WorldText* text = n.LastText();
    ASSERT_NE(nullptr, text);
    // The text shows the full award, not a share, and stands 12 units above the character passed
    // as the second argument, not above the earner.
    EXPECT_EQ("+100 XP", text->text);
    EXPECT_EQ((Vec3{3.0f, 12.0f, 4.0f}), text->position);
    EXPECT_TRUE(text->highlighted);
    EXPECT_EQ(0.5f, text->fadeRate);
}

// A minion's own kill runs its level check twice, once in the share its master hands back and once more
// after: a pet at 800 that earns 1300 gets 650 back (1450), passes 847 in the share and 1424 after it.
TEST(CharacterExperienceTest, AMinionsOwnAwardChecksItsLevelAfterTheShare)
{
    CharacterNumbers n;
    Character pet(n.world.services);
    n.hero.AddMinion(&pet);
    pet.party.isPet = true;
    pet.stats.experience = 800;
    pet.AwardExperience(n.level, nullptr, 1300, false);
    EXPECT_EQ(1300, n.hero.stats.experience);
    EXPECT_EQ(1450, pet.stats.experience);
    EXPECT_EQ(3, pet.stats.level);
    // Only its own award checks twice: a share alone gains one level.
    Character second(n.world.services);
    n.hero.AddMinion(&second);
    second.stats.experience = 800;
    // The same sum reaches second purely as a share: 800 + 650 = 1450 again, which is past 1424,
    // but with a single check it stops at level 2.
    n.hero.AwardExperience(n.level, nullptr, 1300, false);
    EXPECT_EQ(1450, second.stats.experience);
    EXPECT_EQ(2, second.stats.level);
}

TEST(CharacterExperienceTest, LevelUpShowAndThePetsOwnPoints)
{
    CharacterNumbers n;
    n.world.WriteStandardSounds();
    Character pet(n.world.services);
    n.hero.AddMinion(&pet);
    pet.party.isPet = true;
    pet.placement.position = {1.0f, 0.0f, 2.0f};
    pet.stats.experience = 900;
    // Clearing the recorded calls leaves just the sounds of the award itself to be counted.
    n.world.sound.ClearCalls();
    pet.AwardExperience(n.level, nullptr, 0, true);
    EXPECT_EQ(1, n.world.sound.CountCalls("PlaySample"));

    EXPECT_EQ(2, pet.stats.level);
    // A pet has nobody to spend its points, so the gain goes straight into its attributes and
    // statPoints ends at 0, where the stranger in the first test was left with 5. Skill points are
    // still handed over, 2 as for the stranger.
    EXPECT_EQ(18, pet.stats.strength);
    EXPECT_EQ(18, pet.stats.dexterity);
    EXPECT_EQ(18, pet.stats.vitality);
    EXPECT_EQ(16, pet.stats.magic);
    EXPECT_EQ(0, pet.stats.statPoints);
    EXPECT_EQ(2, pet.stats.skillPoints);
    EXPECT_TRUE(CharacterNumbers::Said(n.hero, kPetLevelUpVoice));

    ASSERT_EQ(1u, n.Instances().size());
    const SpellInstance& ring = *n.Instances()[0];
    EXPECT_EQ(static_cast<int32_t>(SfxMotion::FollowOwner), ring.motionKind);
    EXPECT_EQ("SPELLS\\EFFECTS\\LEVELUP\\levelupring.ams", ring.modelPath);
    EXPECT_EQ(-1.0f, ring.remainingTime);
    EXPECT_FALSE(ring.looping);
    EXPECT_EQ(&pet, ring.caster);
    const WorldText* text = n.LastText();
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("LEVEL UP!", text->text);
    EXPECT_EQ((Vec3{1.0f, 8.0f, 2.0f}), text->position);
    EXPECT_TRUE(text->largeFont);
    EXPECT_FALSE(text->highlighted);

    n.hero.stats.experience = 900;
    // An award of 0 shares out nothing, so the pet stays at 900, below the 1424 it needs next. The
    // one instance added is therefore the hero's own ring.
    n.hero.AwardExperience(n.level, nullptr, 0, false);
    EXPECT_EQ(2, n.hero.stats.level);
    EXPECT_TRUE(CharacterNumbers::Said(n.hero, kLevelUpVoice));
    EXPECT_EQ(2u, n.Instances().size());
}

TEST(CharacterExperienceTest, FameRanks)
{
    CharacterNumbers n;
    n.hero.AwardFame(n.level, nullptr, 1500, false);
    EXPECT_EQ(3, n.hero.stats.fameRank);
    EXPECT_EQ(8, n.hero.stats.skillPoints);
    EXPECT_EQ("Your \bFame\b has increased! You have attained the rank of \bUnremarkable\b. You receive "
              "\bextra Skill Points to spend!\b",
              n.level.prompts.messageText);
    EXPECT_TRUE(n.level.prompts.messagePending);
    ASSERT_NE(nullptr, n.LastText());
    EXPECT_EQ("+1500 FAME", n.LastText()->text);

    // A pet's fame goes to its master; a stranger earns none.
    n.pet.AwardFame(n.level, nullptr, 500, false);
    // The pet's 500 joins the hero's 1500, and the sum of 2000 reaches the next rank. Unlike
    // experience, nothing comes back to the pet.
    EXPECT_EQ(2000, n.hero.stats.fame);
    EXPECT_EQ(4, n.hero.stats.fameRank);
    EXPECT_EQ(0, n.pet.stats.fame);
    n.stranger.AwardFame(n.level, nullptr, 500, false);
    EXPECT_EQ(0, n.stranger.stats.fame);

    n.hero.stats.fameRank = kMaxFameRank;
    // Adding to the 2000 already held would overflow, so fame stops at the top of the range, and
    // the rank does not climb past its maximum.
    n.hero.AwardFame(n.level, nullptr, INT32_MAX, false);
    EXPECT_EQ(kMaxFameRank, n.hero.stats.fameRank);
    EXPECT_EQ(INT32_MAX, n.hero.stats.fame);
}

TEST(CharacterExperienceTest, RaiseToLevelMakesAChampion)
{
    CharacterNumbers n;
    Character& c = n.stranger;
    c.stats.experienceValue = 50;
    c.stats.minLife = 10;
    c.stats.maxLife = 20;
    c.visuals.scale = 1.0f;
    c.ai.bravery = 0.3f;
    c.RaiseToLevel("Grub the Bold", 5, true);

    EXPECT_EQ("Grub the Bold", c.identity.name);
    EXPECT_TRUE(c.identity.isBoss);
    EXPECT_EQ(5, c.stats.level);
    // Growth follows the levels gained, here four from 1 to 5. The 24 points of strength and
    // vitality fit 6 for each level.
    EXPECT_EQ(400, c.stats.experienceValue);
    EXPECT_EQ(34, c.stats.armor);
    EXPECT_EQ(16 + 24, c.stats.strength);
    EXPECT_EQ(16 + 24, c.stats.vitality);
    for (const int32_t skill : {9, 12, 13, 14})
        EXPECT_EQ(2, c.stats.skills[skill]) << skill;
    EXPECT_EQ(120, c.stats.maxLife);
    // Life is filled to the new maximum, so the champion does not start out wounded with the life
    // it had before.
    EXPECT_EQ(120.0f, c.stats.life);
    EXPECT_EQ(1.0f, c.ai.bravery);
    EXPECT_FLOAT_EQ(1.4f, c.visuals.scale);
    // Fame value and to-hit are drawn at random, so the test pins their bounds. The to-hit gain of
    // 24 to 32 fits 6 to 8 for each of the four levels.
    EXPECT_GE(c.stats.fameValue, 50);
    EXPECT_LE(c.stats.fameValue, 100);
    EXPECT_GE(c.stats.toHit, 20 + 24);
    EXPECT_LE(c.stats.toHit, 20 + 32);
    EXPECT_EQ(100, c.stats.resistances[DamageTypes::kUndead]);

    // Asked for a lower level, the champion still rises by one; the floors of worth, life and magic hold.
    Character weak(n.world.services);
    weak.stats.level = 3;
    weak.stats.experienceValue = 50;
    weak.stats.minLife = 1;
    weak.stats.maxLife = 10;
    weak.stats.magic = 1;
    weak.visuals.scale = 1.0f;
    weak.RaiseToLevel("Weakling", 1, false);
    // The request for level 1 lies below the present 3, and the result is 3 + 1 = 4. The small
    // starting numbers are chosen so that the minimums show: 200 worth, 50 life and 20 magic.
    EXPECT_EQ(4, weak.stats.level);
    EXPECT_EQ(200, weak.stats.experienceValue);
    EXPECT_EQ(50, weak.stats.maxLife);
    EXPECT_EQ(20, weak.stats.magic);
    EXPECT_FLOAT_EQ(1.2f, weak.visuals.scale);
}

// A champion learns spells of the database into the row of their school, each once, the first one active.
TEST(CharacterExperienceTest, RaiseToLevelDrawsSpells)
{
    CharacterNumbers n;
    SpellDatabase spells(nullptr, nullptr, nullptr, nullptr, nullptr, "SPELLS/none.dat");
    // Sphere 0 gets two spells and sphere 1 gets one, so a row can receive several spells, and a
    // repeated draw would show up as a duplicate.
    for (const auto& [name, sphere] : {std::pair{"Fire", 0}, std::pair{"Ice", 0}, std::pair{"Heal", 1}})
    {
        spells.all.push_back(std::make_unique<SpellTemplate>(nullptr, nullptr, nullptr, name, 0, sphere, 1, 2,
                                                             50.0f, 5, 1.0f));
        // The list named all owns the templates, while bySphere holds plain pointers into it. A
        // template has to be in both, and must outlive the characters that learn it.
        spells.bySphere[sphere].push_back(spells.all.back().get());
    }
    n.world.services.spellTemplates = &spells;

    int learned = 0;
    // The draw is random and one champion may learn nothing, so the rules are checked over eight
    // fixed seeds, each set before its character is made to keep the run repeatable.
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE(seed);
        GameSrand(seed);
        Character c(n.world.services);
        c.RaiseToLevel("Sage", 3, false);
        std::vector<const SpellTemplate*> known;
        for (int32_t school = 0; school < kSpellSphereCount; ++school)
            for (const SpellTemplate* spell : c.spells.spellSlots[school])
                if (spell)
                {
                    EXPECT_EQ(school, spell->sphere);
                    EXPECT_EQ(0, std::count(known.begin(), known.end(), spell));
                    known.push_back(spell);
                }
        // An active spell exists exactly when at least one was learned; a champion without spells
        // must have a null one.
        EXPECT_EQ(known.empty(), c.spells.activeSpell == nullptr);
        learned += static_cast<int>(known.size());
    }
    // Without this check the test would also pass if no seed ever taught a spell, since the loops
    // above would then have nothing to compare.
    EXPECT_GT(learned, 0);
}
