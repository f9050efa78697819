// Timed effects: taking them on with the caster's skill and the EXCLUSIVE rule, their expiry, the name
// queries, the per-step totals with magic resistance, forgetting a character that left, and dispelling.
#include "characters/Character.h"

#include "app/StringUtils.h"
#include "characters/CharacterMath.h"
#include "data/EffectRules.h"
#include "data/Inventory.h"
#include "data/ItemEffect.h"
#include "data/SoundSet.h"
#include "data/SpellSfx.h"
#include "platform/media/SoundLibrary.h"
#include "world/level/Level.h"

#include <algorithm>

using namespace character_math;

namespace
{
using EffectList = std::vector<std::unique_ptr<ItemEffect>>;

constexpr float kMessageHeight = 9.0f;
constexpr float kDispelTextHeight = 10.0f;
constexpr const char* kDispelFlash = "SPELLS\\EFFECTS\\DISPEL\\dispel.mdl";
constexpr float kDispelFlashSeconds = 1.0f;
// Summoned minions of a dispelled master go at their next step.
constexpr float kDispelledSummonSeconds = 0.01f;
// The death sound is only played from a sound bank of the full creature set.
constexpr int32_t kLeastCreatureSoundEvents = 7;

// The activation is used as an index into the effect lists, so both ways of adding an effect
// refuse other values before they touch a list.
bool KnownActivation(int32_t activation)
{
    return activation == Activations::kPassive || activation == Activations::kUsage;
}

// Nameless records and REMOVEEFFECT records never match a name; `upperName` is upper case and not empty.
bool NameMatches(const ItemEffect& effect, const std::string& upperName)
{
    return !effect.name.empty() && effect.type != EffectTypes::kRemoveEffect &&
           StringToUpper(effect.name) == upperName;
}

// Ignores case and does not look at expiry: a run-out effect still answers until ExpireEffects
// takes it away.
bool HasNamed(const EffectList& list, const std::string& name)
{
    if (name.empty())
        return false;
    const std::string upper = StringToUpper(name);
    return std::any_of(list.begin(), list.end(),
                       [&upper](const std::unique_ptr<ItemEffect>& effect)
                       { return NameMatches(*effect, upper); });
}

// The last record takes the freed place, so the caller looks at the same index again.
void RemoveAt(EffectList& list, size_t index)
{
    // Order is not kept: removing the first of A, B, C leaves C, B. It avoids shifting the records
    // behind.
    list[index] = std::move(list.back());
    list.pop_back();
}

// The types magic resistance softens when they hurt.
bool IsResistible(int32_t type)
{
    // Leans on the numeric order of the effect types; a type inserted or moved there changes what
    // resistance covers.
    return type <= EffectTypes::kDamageTaken ||
           (type >= EffectTypes::kPercentStrength && type <= EffectTypes::kPercentDamageTaken) ||
           type == EffectTypes::kPercentCastSpeed || type == EffectTypes::kPercentBlockChance;
}

// For the damage-taken types more is worse; for the rest less is. Nothing is never harmful.
bool IsHarmful(int32_t type, float total)
{
    // A total of +10 damage taken hurts, while +10 strength does not and -10 strength does.
    if (type == EffectTypes::kDamageTaken || type == EffectTypes::kPercentDamageTaken)
        return total > 0.0f;
    return total < 0.0f;
}
} // namespace

// Takes ownership; a refused effect is destroyed and null comes back. The returned pointer belongs
// to the character's list and stays good while the list grows, until the effect is removed.
ItemEffect* Character::ApplyEffect(LevelServices& level, std::unique_ptr<ItemEffect> effect, int32_t skill,
                                   CharacterServices* source, bool showVisuals)
{
    if (!effect || !KnownActivation(effect->activation))
        return nullptr;
    // Done before the new effect joins the list, or it would be matched against itself. Nothing is
    // erased in this loop; run-out records leave in ExpireEffects.
    if (effect->exclusive)
        for (const std::unique_ptr<ItemEffect>& running : effectState.effects[Activations::kUsage])
            EndIfDisplacedBy(*running, *effect);
    ApplyEffectLevel(*effect, skill, source);

    const Vec3& at = placement.position;
    if (!effect->message.empty())
    {
        const Vec3 above = at + Vec3{0.0f, kMessageHeight, 0.0f};
        // The game data's seam knows only plain notices; the level that holds the character shows it as a
        // message.
        if (Level* holder = placement.currentLevel)
            holder->AddWorldText(this, this, above, effect->message, 1.0f, true, 0.6f, false);
        else
            level.AddWorldText(effect->message, above);
    }
    // Must come before the effect is moved into the list, since the local pointer is empty
    // afterwards.
    if (showVisuals)
        StartEffectVisuals(*effect, skill, level, this, this, at, at);

    EffectList& list = effectState.effects[effect->activation];
    list.push_back(std::move(effect));
    return list.back().get();
}

// The character gets its own record, so levelling it leaves the given effect unchanged.
ItemEffect* Character::AddEffectCopy(LevelServices& level, const ItemEffect& effect, int32_t skill,
                                     CharacterServices* source, bool showVisuals)
{
    return ApplyEffect(level, std::make_unique<ItemEffect>(effect), skill, source, showVisuals);
}

// The counterpart of ApplyEffect for template effects, with the same ownership but no message or
// visuals.
ItemEffect* Character::AddTemplateEffect(std::unique_ptr<ItemEffect> effect, int32_t skill,
                                         CharacterServices* source)
{
    if (!effect || !KnownActivation(effect->activation))
        return nullptr;
    // Template effects never age, so an exclusive one takes the place of those of its name outright.
    if (effect->exclusive && !effect->name.empty() && effect->type != EffectTypes::kRemoveEffect)
    {
        const std::string upper = StringToUpper(effect->name);
        // Only the usage list is searched, even when the new effect is passive. The old records
        // are freed here, so pointers to them must not be kept.
        std::erase_if(effectState.templateEffects[Activations::kUsage],
                      [&upper](const std::unique_ptr<ItemEffect>& old) { return NameMatches(*old, upper); });
    }
    ApplyEffectLevel(*effect, skill, source);
    EffectList& list = effectState.templateEffects[effect->activation];
    list.push_back(std::move(effect));
    return list.back().get();
}

ItemEffect* Character::AddTemplateEffectCopy(const ItemEffect& effect, int32_t skill,
                                             CharacterServices* source)
{
    return AddTemplateEffect(std::make_unique<ItemEffect>(effect), skill, source);
}

// Frees the timed effects only; template effects stay. The stored totals keep the old sums until
// RecomputeEffectTotals runs.
void Character::ClearEffects()
{
    for (EffectList& list : effectState.effects)
        list.clear();
}

void Character::ClearTemplateEffects()
{
    for (EffectList& list : effectState.templateEffects)
        list.clear();
}

// Only the timed lists are walked. The index moves on only past a record that stays, because
// RemoveAt puts an unchecked one in the freed place.
void Character::ExpireEffects()
{
    for (EffectList& list : effectState.effects)
        for (size_t i = 0; i < list.size();)
        {
            if (IsEffectExpired(*list[i]))
                RemoveAt(list, i);
            else
                ++i;
        }
}

// Takes out every match at once, not just the first, but leaves passive effects of that name
// alone.
void Character::RemoveEffectsNamed(const std::string& name)
{
    if (name.empty())
        return;
    const std::string upper = StringToUpper(name);
    EffectList& list = effectState.effects[Activations::kUsage];
    for (size_t i = 0; i < list.size();)
    {
        if (NameMatches(*list[i], upper))
            RemoveAt(list, i);
        else
            ++i;
    }
}

bool Character::HasEffectNamed(const std::string& name) const
{
    return HasNamed(effectState.effects[Activations::kUsage], name);
}

bool Character::HasTemplateEffectNamed(const std::string& name) const
{
    return HasNamed(effectState.templateEffects[Activations::kUsage], name);
}

// The raw sum from the lists as they are now, without the inventory's share or magic resistance,
// both of which are in the stored totals.
float Character::SumEffectValues(int32_t type) const
{
    float sum = 0.0f;
    for (const auto* lists : {&effectState.effects, &effectState.templateEffects})
        for (const EffectList& list : *lists)
            for (const std::unique_ptr<ItemEffect>& effect : list)
                if (effect->type == type)
                    sum += effect->value;
    return sum;
}

// Rebuilds the stored totals from the inventory, the timed effects and the template effects. Later
// changes to these show up in the totals only after another call.
void Character::RecomputeEffectTotals()
{
    // One walk over the lists in SumEffectValues' order gives each type the same sum, added in the same
    // order.
    std::array<float, EffectTypes::kCount> sums{};
    for (const auto* lists : {&effectState.effects, &effectState.templateEffects})
        for (const EffectList& list : *lists)
            for (const std::unique_ptr<ItemEffect>& effect : list)
                if (effect->type >= 0 && effect->type < EffectTypes::kCount)
                    sums[effect->type] += effect->value;

    std::array<float, EffectTypes::kCount>& totals = effectState.effectTotals;
    for (int32_t type = 0; type < EffectTypes::kCount; ++type)
    {
        float total = inventory->GetEffectTotal(type) + sums[type];
        // Judged on the sum, not on single effects: -10 from one and +15 from another make +5
        // strength, which resistance leaves alone.
        if (IsResistible(type) && IsHarmful(type, total))
        {
            // Every resistible type comes before PERCENTMAGICALRESISTANCE, so the resistance reads the last
            // rebuild's total.
            const int32_t resistance = GetResistance(DamageTypes::kMagic);
            // The resisted part is cut to a whole number, in the effect's favour: with kPercent at
            // 0.01, resistance 25 against -10 gives -2.5, cut to -2, and -8 remains.
            total -= static_cast<float>(TruncateToInt(static_cast<float>(resistance) * total * kPercent));
        }
        totals[type] = total;
    }
}

// One numbering covers both sets: 0 up to kCount - 1 are the timed lists, the next kCount the
// template lists. Any other number counts as empty.
int32_t Character::GetEffectCount(int32_t list) const
{
    if (list >= 0 && list < Activations::kCount)
        return static_cast<int32_t>(effectState.effects[list].size());
    if (list >= Activations::kCount && list < 2 * Activations::kCount)
        return static_cast<int32_t>(effectState.templateEffects[list - Activations::kCount].size());
    return 0;
}

// An unknown list has a count of 0, so this test also keeps a bad list number away from the
// arrays. The character still owns the effect.
ItemEffect* Character::GetEffectAt(int32_t list, int32_t index) const
{
    if (index < 0 || index >= GetEffectCount(list))
        return nullptr;
    const EffectList& effects = list < Activations::kCount
                                    ? effectState.effects[list]
                                    : effectState.templateEffects[list - Activations::kCount];
    return effects[index].get();
}

// Drops the pointers held here to a character that is going, so that none is followed later. Its
// effects keep running, only without a source.
void Character::ForgetCharacter(const Character* other)
{
    // Null has to stop here, or it would match a character that simply has no master.
    if (!other)
        return;
    const CharacterServices* gone = other;
    for (auto* lists : {&effectState.effects, &effectState.templateEffects})
        for (EffectList& list : *lists)
            for (const std::unique_ptr<ItemEffect>& effect : list)
                if (effect->source == gone)
                    effect->source = nullptr;
    if (spells.castTarget == other)
        spells.castTarget = nullptr;
    if (party.master == other)
        SetMaster(nullptr);
    if (const int32_t index = IndexOfMinion(other); index != -1)
    {
        // The last minion fills the gap, so the order of the minions changes.
        party.minions[index] = party.minions.back();
        party.minions.pop_back();
    }
    if (ai.target == other)
        ai.target = nullptr;
}

// Ends the character without a normal death. It is unlinked from the level but not destroyed here,
// so the text, sound and flash can still refer to it.
void Character::Dispel(Level& level)
{
    ClearEffects();
    ResetAI();
    UnlinkFromLevel(level);
    placement.pathAnchor = placement.position;
    placement.moving = false;
    // Shortens the minions' time while this character's list still holds them.
    EndSummonedMinions();
    SetState(AiStates::kDead);
    effectState.summonTimeLeft = 0.0f;
    stats.life = 0.0f;

    const Vec3& at = placement.position;
    level.AddWorldText(this, this, at + Vec3{0.0f, kDispelTextHeight, 0.0f}, "DISPELLED!", 0.75f, true, 1.0f,
                       false);
    // The event count is tested first, so the death samples are looked up only in a bank that has
    // enough events.
    if (soundBank->EventCount() >= kLeastCreatureSoundEvents &&
        !soundBank->Samples(SoundEvents::kDeath).empty())
        soundBank->PlayRandom(SoundEvents::kDeath, at, kMaxSoundVolume, 2.0f * soundRadius);
    const SpellSfx flash(static_cast<int32_t>(SfxMotion::FollowTarget), kDispelFlash, kDispelFlashSeconds,
                         true, 0.0f, 0.0f, false, false);
    level.AddSpellInstance(flash, this, this, at, at, 0.0f);
    // Only a mark; the object still exists when this call returns.
    removeFromLevel = true;
}

// Minions with no summon time left, such as permanent ones at zero, are not touched. Only the
// timer changes, so the list stays whole during the loop.
void Character::EndSummonedMinions()
{
    for (Character* minion : party.minions)
        if (minion->effectState.summonTimeLeft > 0.0f)
            minion->effectState.summonTimeLeft = kDispelledSummonSeconds;
}
