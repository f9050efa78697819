// The frame's pass over the timed effects and the actions of instant effects: healing and hurting, mana and
// stamina, removing effects, learning a spell from a scroll, summoning, taking on a form and reverting,
// the town portal, revealing the level, fleeing and dispelling summoned minions.
#include "characters/Character.h"

#include "app/RandomUtils.h"
#include "app/StringUtils.h"
#include "data/EffectRules.h"
#include "data/EffectTables.h"
#include "data/ItemEffect.h"
#include "data/MonsterTemplateSet.h"
#include "data/SpellDatabase.h"
#include "data/SpellTemplate.h"
#include "world/level/Level.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using EffectList = std::vector<std::unique_ptr<ItemEffect>>;

constexpr float kKnockbackGain = 10.0f;
// The share of a push that is left after one second.
constexpr float kKnockbackDecay = 0.01f;
constexpr float kKnockbackLimit = 100.0f;
constexpr size_t kMostMinions = 7;
constexpr float kSummonSpread = 12.0f;
constexpr float kFleeSpread = 100.0f;
constexpr float kTextHeight = 10.0f;
constexpr float kLifeTextScale = 0.75f;
constexpr float kFleeTextScale = 0.8f;
constexpr float kFleeTextFade = 0.9f;
constexpr float kFullyUndeadResistance = 100.0f;
// Reverting happens at the next step of the transformation timer.
constexpr float kRevertSeconds = 0.001f;

// Compares addresses only and never reads through effect, because the pass may ask about a record
// that has already been destroyed.
bool Holds(const EffectList& list, const ItemEffect* effect)
{
    return std::any_of(list.begin(), list.end(),
                       [effect](const std::unique_ptr<ItemEffect>& held) { return held.get() == effect; });
}

// An effect without a source counts as not being the hero's.
bool IsHeroCharacter(const CharacterServices* c)
{
    // Characters are the only sources an effect names.
    return c && static_cast<const Character*>(c)->IsHero();
}
} // namespace

// Rebuilds the poisoned flag and the knockback from nothing on each call, so both end by
// themselves once no record feeds them.
void Character::UpdateEffects(Level& level, float dt)
{
    const bool wasPoisoned = effectState.isPoisoned;
    effectState.isPoisoned = false;
    placement.knockback = {};
    for (EffectList& list : effectState.effects)
    {
        // The actions below may end records of either list (REMOVEEFFECT, a blow that cures a pet's poison):
        // the pass walks the records the list held when it began and skips those gone since.
        std::vector<ItemEffect*> records;
        records.reserve(list.size());
        for (const std::unique_ptr<ItemEffect>& effect : list)
            records.push_back(effect.get());
        for (ItemEffect* effect : records)
        {
            // An action earlier in this pass may have destroyed the record, so this test must come
            // before the first read through the pointer.
            if (!Holds(list, effect))
                continue;
            if (effect->duration != kDurationInstant)
                AdvanceEffectTimer(*effect, dt);
            // Lasting loss of life is what counts as poison here, whatever the record is called;
            // an instant blow does not.
            if (effect->type == EffectTypes::kHpRecharge && effect->value < 0.0f &&
                effect->duration != kDurationInstant)
            {
                // Announced only on the change from healthy to poisoned: wasPoisoned covers the
                // last pass, and the flag itself covers a second poison record met in this one.
                // The line is forced, so it waits its turn behind one already being spoken instead
                // of being dropped.
                if (!wasPoisoned && !effectState.isPoisoned)
                    Say(NarratorEvents::kPoisoned, true);
                effectState.isPoisoned = true;
            }
            if (effect->type == EffectTypes::kKnockbackEffect && effect->activation == Activations::kUsage)
            {
                // Pushes from several records add up as vectors, so opposite ones cancel out; the
                // sum is limited after both lists are done.
                placement.knockback =
                    placement.knockback + effect->direction * (effect->value * kKnockbackGain);
                // Raising the decay to the power dt makes the fading independent of the frame
                // rate: a value of 8 falls to 0.8 after half a second and to 0.08 after a full
                // one, however many frames that took.
                effect->value *= std::pow(kKnockbackDecay, dt);
            }
            // This comes last in the turn because the action may destroy this very record; nothing
            // may read effect after it.
            if (effect->duration == kDurationInstant)
                ApplyInstantEffect(level, *effect);
        }
    }
    // Only the length is cut, the direction stays: a sum of length 250 is scaled by 0.4 down to
    // 100. The comparison also keeps a zero length out of the division.
    const float length = Vec3Length(placement.knockback);
    if (length > kKnockbackLimit)
        placement.knockback = placement.knockback * (kKnockbackLimit / length);
}

// Carries out one instant record on this character, its bearer; effect.source matters only for how
// a loss of life is shown. The record can vanish during the call, so whatever is needed after a
// removal must be read beforehand.
void Character::ApplyInstantEffect(Level& level, ItemEffect& effect)
{
    // Every instant effect, even a healing one, drops the attack under way. FollowPath holds a
    // walker back only while an attack is set, so this also lets it move on.
    combat.currentAttack = nullptr;
    float amount = effect.value;
    // The two bounds may come in either order, as they do with losses: -5 and -12 are drawn from
    // -12 up to -5.
    if (effect.ranged)
        amount = RandomFloat(std::min(effect.value, effect.value2), std::max(effect.value, effect.value2));
    const Vec3 above = placement.position + Vec3{0.0f, kTextHeight, 0.0f};

    switch (effect.type)
    {
    case EffectTypes::kManaRecharge:
        AdjustMana(amount);
        break;
    case EffectTypes::kStaminaRecharge:
        AdjustStamina(amount);
        break;
    case EffectTypes::kHpRecharge:
        if (amount >= 0.0f)
        {
            // The full fraction is healed while the text shows whole points: 7.9 appears as +7 HP.
            AdjustLife(amount);
            level.AddWorldText(this, this, above, "+" + IntToString(static_cast<int>(amount)) + " HP",
                               kLifeTextScale, true, 1.0f, false);
        }
        else
        {
            // A blow that leaves a pet at its last life cures its poison, which may be this very record.
            const bool byHero = IsHeroCharacter(effect.source);
            // The loss is cut to whole points before the modifiers and again after them: -7.8
            // becomes 7, and modifiers that halve it give 3.5, so 3 is taken and the text reads -3
            // HP.
            const auto taken = static_cast<int32_t>(
                ApplyDamageModifiers(static_cast<float>(static_cast<int32_t>(-amount)), effect.damageType));
            AdjustLife(-static_cast<float>(taken));
            // True when the hero has a part in the blow as its source, as its victim or as the
            // victim's master.
            const bool large = byHero || IsHero() || (party.master && party.master->IsHero());
            level.AddWorldText(this, this, above, IntToString(-taken) + " HP", kLifeTextScale, !byHero, 1.0f,
                               large);
        }
        break;
    case EffectTypes::kRemoveEffect:
        RemoveEffectsNamed(effect.name);
        break;
    case EffectTypes::kWriteSpell:
    {
        const SpellTemplate* spell =
            services.spellTemplates ? services.spellTemplates->FindByName(effect.name) : nullptr;
        // A scroll for a sphere with no free slot, shown by -1, teaches nothing.
        if (spell)
            if (const int32_t slot = FindFreeSpellSlot(spell->sphere); slot != -1)
                LearnSpell(spell, slot);
        if (IsHero())
        {
            Say(NarratorEvents::kNewSpell, false);
            ShowContextTip(level, TipContext::WriteSpell);
        }
        break;
    }
    case EffectTypes::kSummon:
    {
        const MonsterTemplate* source =
            services.monsterTemplates ? services.monsterTemplates->FindByName(effect.name) : nullptr;
        if (!source)
            break;
        // The record's three values serve as the number of creatures, their level and the time
        // they stay.
        const int32_t count = static_cast<int32_t>(effect.value);
        for (int32_t i = 0; i < count; ++i)
        {
            // The size is read afresh on every turn, so a summoner with 6 minions has room for one
            // more and a summoner with 7 gets none, whatever the count asks for.
            if (party.minions.size() >= kMostMinions)
                continue;
            const Vec3 at = level.FindFreePositionNear(placement.position, kSummonSpread);
            Character* creature = level.CreateCharacter(*source, at);
            if (!creature)
                continue;
            creature->ScaleStatsToLevel(static_cast<int32_t>(effect.value2));
            level.OutfitMonster(*source, *creature);
            // Summoned creatures leave no loot behind, so summoning cannot be used to gather
            // items.
            creature->combat.dropsLoot = false;
            creature->SetName("Summoned " + creature->identity.name);
            AddMinion(creature);
            creature->effectState.summonTimeLeft = effect.value3;
            // Every visual of the effect is started once per creature, with the summoner and the
            // new creature as its two ends.
            for (const std::unique_ptr<SpellSfx>& visual : effect.visualEffects)
                level.AddSpellInstance(*visual, this, creature, placement.position,
                                       creature->placement.position, 0.0f, nullptr);
        }
        break;
    }
    case EffectTypes::kTransform:
        if (services.monsterTemplates)
            TransformIfDifferent(&level, *services.monsterTemplates, effect.name, effect.value, true);
        break;
    case EffectTypes::kRevertTransform:
        // A timer at 0 is left alone, so no countdown starts for a character that has none
        // running.
        if (identity.transformTimer != 0.0f)
            identity.transformTimer = kRevertSeconds;
        break;
    case EffectTypes::kOpenPortal:
        OpenTownPortal(level);
        break;
    case EffectTypes::kDiscover:
        level.RevealAll();
        break;
    case EffectTypes::kFlee:
    {
        // The amount is the level from which a character stands its ground: with 10, level 9 flees
        // and level 10 stays. The hero never flees.
        if (IsHero() || static_cast<float>(stats.level) >= amount)
            break;
        // Only a fleeing effect of the undead damage type asks for this resistance; at 99 the
        // character still runs.
        if (effect.damageType == DamageTypes::kUndead &&
            static_cast<float>(stats.resistances[DamageTypes::kUndead]) >= kFullyUndeadResistance)
            break;
        StopMoving();
        // The goal is drawn from a square around the character, not away from the source, so the
        // flight may even lead towards it.
        const float x = placement.position.x + RandomFloat(-kFleeSpread, kFleeSpread);
        const float z = placement.position.z + RandomFloat(-kFleeSpread, kFleeSpread);
        MoveTo(level, x, z);
        // Set after MoveTo and whether or not a path was found, so a character that cannot get
        // away is still in the fleeing state.
        SetState(AiStates::kFleeing);
        level.AddWorldText(this, this, above, "Fleeing!", kFleeTextScale, true, kFleeTextFade, false);
        break;
    }
    case EffectTypes::kDispel:
        // The minions that end are those of the effect's bearer, not those of its source.
        EndSummonedMinions();
        break;
    default:
        break;
    }
}
