// Experience with its sharing between a master and its minions, level-ups, fame and its ranks, and the
// raising of a freshly made monster into a named champion.
#include "characters/Character.h"

#include "app/RandomUtils.h"
#include "app/StringUtils.h"
#include "characters/CharacterMath.h"
#include "characters/ProgressTables.h"
#include "data/NameGenerator.h"
#include "data/SoundSet.h"
#include "data/SpellDatabase.h"
#include "data/SpellSfx.h"
#include "platform/core/Random.h"
#include "platform/media/SoundLibrary.h"
#include "world/level/Difficulty.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace character_math;

namespace
{
constexpr float kExperienceTextHeight = 12.0f;
constexpr float kFameTextHeight = 14.0f;
constexpr float kLevelUpTextHeight = 8.0f;
constexpr const char* kLevelUpRing = "SPELLS\\EFFECTS\\LEVELUP\\levelupring.ams";
constexpr int32_t kLeastChampionExperience = 200;
constexpr int32_t kLeastChampionLife = 50;
constexpr int32_t kLeastChampionMagic = 20;
constexpr int32_t kChampionResistanceTop = 60;
constexpr int32_t kMostChampionSpellDraws = 10;

// A pet too hurt to fight on, or a minion away or dying, earns nothing from its master's kills.
bool TakesShare(const Character& minion)
{
    if (minion.party.isPet && minion.GetLife() < 2)
        return false;
    switch (minion.ai.aiState)
    {
    case AiStates::kLeavingForTown:
    case AiStates::kInTown:
    case AiStates::kDying:
    case AiStates::kDead:
        return false;
    default:
        return true;
    }
}

Vec3 Above(const Character& self, const Character* source, float height)
{
    return (source ? source : &self)->placement.position + Vec3{0.0f, height, 0.0f};
}

// Experience and fame never fall below 0; a sum past the range stays at its top instead of wrapping round
// to a negative number, which would then be raised to 0.
int32_t Accumulate(int32_t current, int32_t amount)
{
    return std::max(Saturate(static_cast<int64_t>(current) + amount), 0);
}

std::string FameMessage(std::string_view rank)
{
    return "Your \bFame\b has increased! You have attained the rank of \b" + std::string(rank) +
           "\b. You receive \bextra Skill Points to spend!\b";
}
} // namespace

void Character::AwardExperience(Level& level, Character* source, int32_t amount, bool fromMaster)
{
    // A minion's own award comes back here through its master's share; the list is copied because the awards
    // never change it but a level-up's hooks might.
    const std::vector<Character*> minions = party.minions;
    for (Character* minion : minions)
        if (TakesShare(*minion))
            minion->AwardExperience(level, source, amount / 2, true);

    if (party.master && !fromMaster)
    {
        // The master keeps the whole and hands half back to every minion, this one included. That share runs
        // a level check and this one another, so a minion whose share crosses two thresholds gains both.
        party.master->AwardExperience(level, source, amount, false);
    }
    else
    {
        stats.experience = Accumulate(stats.experience, amount);
        if (IsHero() && amount >= 1)
            level.AddWorldText(this, this, Above(*this, source, kExperienceTextHeight),
                               "+" + IntToString(amount) + " XP", 1.0f, true, 0.5f, false);
    }

    if (stats.level >= kMaxCharacterLevel || stats.experience < ExperienceToAdvance(stats.level))
        return;
    Say(NarratorEvents::kLevelUp, true);
    if (IsHero() || (party.master && party.master->IsHero()))
    {
        const Vec3& at = placement.position;
        const SpellSfx ring(static_cast<int32_t>(SfxMotion::FollowOwner), kLevelUpRing, -1.0f, false, 0.0f,
                            0.0f, false, false);
        level.AddSpellInstance(ring, this, this, at, at, 0.0f);
        level.AddWorldText(this, this, at + Vec3{0.0f, kLevelUpTextHeight, 0.0f}, "LEVEL UP!", 1.0f, false,
                           0.4f, true);
        soundBank->PlayRandom(SoundEvents::kLevelUp, at, kMaxSoundVolume, soundRadius);
    }
    ApplyLevelUp();
}

void Character::ApplyLevelUp()
{
    AddTo(stats.level, 1);
    stats.life = static_cast<float>(GetMaxLife());
    AddTo(stats.statPoints, 5);
    AddTo(stats.skillPoints, 2);
    if (!party.master)
        return;
    AddTo(stats.statPoints, 1);
    party.master->Say(NarratorEvents::kPetLevelUp, true);
    SpendPointOnStrength();
    SpendPointOnStrength();
    SpendPointOnDexterity();
    SpendPointOnDexterity();
    SpendPointOnVitality();
    SpendPointOnVitality();
}

void Character::AwardFame(Level& level, Character* source, int32_t amount, bool fromMaster)
{
    if (party.master && !fromMaster)
        party.master->AwardFame(level, source, amount, false);
    else if (IsHero())
    {
        if (amount > 0)
            level.AddWorldText(this, this, Above(*this, source, kFameTextHeight),
                               "+" + IntToString(amount) + " FAME", 1.0f, false, 0.5f, true);
        stats.fame = Accumulate(stats.fame, amount);
    }

    bool first = true;
    while (stats.fameRank >= 0 && stats.fameRank < kMaxFameRank &&
           stats.fame >= kFameRanks[stats.fameRank].threshold)
    {
        Say(NarratorEvents::kFame, first);
        first = false;
        ++stats.fameRank;
        level.PostMessage(FameMessage(kFameRanks[stats.fameRank].name));
        AddTo(stats.skillPoints, 4);
    }
}

void Character::RaiseToLevel(const std::string& name, int32_t targetLevel, bool larger)
{
    targetLevel = std::max(targetLevel, 1);
    identity.name = name;
    identity.isBoss = true;
    // A champion always stands at least one level above what it was, and none above the deepest boss.
    if (targetLevel <= stats.level)
        targetLevel = Saturate(static_cast<int64_t>(stats.level) + 1);
    targetLevel = std::min(targetLevel, kHighestCreatureLevel);
    const int32_t g = Saturate(static_cast<int64_t>(targetLevel) - stats.level);
    const float levels = static_cast<float>(g);
    ai.bravery = 1.0f;

    const int32_t worth = stats.experienceValue;
    const int64_t grown =
        static_cast<int64_t>(worth) + TruncateToInt(static_cast<float>(worth) * levels * 0.75f);
    stats.experienceValue = std::max(Saturate(grown * 2), kLeastChampionExperience);

    AddTo(stats.toHit, static_cast<int64_t>(RandomInt(6, 8)) * g);
    AddTo(stats.armor, 6 * static_cast<int64_t>(g) + 10);
    for (int32_t* statistic : {&stats.strength, &stats.dexterity, &stats.vitality, &stats.magic})
        AddTo(*statistic, 6 * static_cast<int64_t>(g));

    const int32_t half = g / 2;
    int32_t& spellCasting = stats.skills[GrowthSkills::kSpellCasting];
    AddTo(spellCasting, half);
    spellCasting = std::min(spellCasting, GrowthSkills::kSpellCastingLimit);
    for (const int32_t skill : GrowthSkills::kMagicSchools)
        AddTo(stats.skills[skill], half);

    const float twiceMinimum = 2.0f * static_cast<float>(stats.minLife);
    AddTo(stats.maxLife,
          2 * static_cast<int64_t>(stats.minLife) + TruncateToInt(std::ceil(twiceMinimum * levels)));
    stats.level = targetLevel;
    stats.fameValue = RandomInt(Saturate(10 * static_cast<int64_t>(stats.level)),
                                Saturate(20 * static_cast<int64_t>(stats.level)));
    stats.maxLife = std::max(stats.maxLife, kLeastChampionLife);
    stats.life = static_cast<float>(stats.maxLife);

    // The undead resistance is a family's trait, never a champion's.
    for (int32_t type = 0; type < DamageTypes::kUndead; ++type)
        if (GameRand() % 1000 < 500)
            stats.resistances[type] = std::max(stats.resistances[type], RandomInt(0, kChampionResistanceTop));

    visuals.scale += kChampionScaleGrowth;
    if (larger)
        visuals.scale += kChampionScaleGrowth;
    if (GetMagic() < kLeastChampionMagic)
        stats.magic = kLeastChampionMagic;

    const SpellDatabase* database = services.spellTemplates;
    const int32_t draws = RandomInt(0, kMostChampionSpellDraws);
    for (int32_t draw = 0; draw < draws; ++draw)
    {
        const int32_t school = RandomInt(0, kSpellSphereCount - 1);
        if (!database || database->bySphere[school].empty())
            continue;
        const std::vector<SpellTemplate*>& spells = database->bySphere[school];
        const SpellTemplate* spell = spells[RandomInt(0, static_cast<int32_t>(spells.size()) - 1)];
        const int32_t slot = FindFreeSpellSlot(school);
        if (slot != -1 && !KnowsSpell(spell) && spell->MeetsRequirements(*this))
            LearnSpell(spell, slot);
    }
}

void Character::RaiseToLevelWithRandomName(const NameGenerator& names, int32_t targetLevel, bool larger)
{
    RaiseToLevel(names.MakeName(), targetLevel, larger);
}
