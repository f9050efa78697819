// Casting: the requirements, chant, animation and timer of a cast, its release at the body's "CAST" key, and
// the release itself over the spell's kind of target, which pays the mana only when the spell went off.
#include "characters/Character.h"

#include "characters/ProgressTables.h"
#include "data/EffectTables.h"
#include "data/SoundSet.h"
#include "data/SpellTemplate.h"
#include "engine/model/ModelInstance.h"
#include "world/level/Level.h"
#include "world/level/SpellCasting.h"
#include "world/level/SpellPayload.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kSpellSoundVolume = 255;
constexpr float kSpellSoundRadius = 48.0f;
// The most casting speed the Spell Casting skill gives, in per cent, and how much of it counts.
constexpr float kMostSkillSpeed = 50.0f;
// Share of the skill's speed that reaches the factor: at the full 50 per cent, 50 * 0.02 * 0.8 =
// 0.8 comes off the cast time, which leaves 0.2.
constexpr float kSkillSpeedShare = 0.8f;
// Floor of the cast factor. Without it, cast speed effects of 100 per cent or more would bring the
// timer to zero or below.
constexpr float kLeastCastFactor = 0.2f;
// Below this many seconds a body that has the quick cast uses it.
constexpr float kFastCastBelow = 2.0f;
constexpr float kCastBlend = 0.1f;
constexpr const char* kCastKey = "CAST";

constexpr float kCasterMessageHeight = 7.0f;
constexpr float kTargetMessageHeight = 9.0f;
constexpr float kMessageScale = 0.75f;
constexpr float kTargetMessageFade = 0.9f;
constexpr float kSkillMessageFade = 0.8f;
constexpr float kFailedFade = 1.0f;

// Compared with the spell's raw targetAlignment, and means that alignment is not looked at.
constexpr int32_t kTargetAlignmentAll = 3;

// The event's number picks the entry in the spell's sound set; a spell without a set stays silent.
void PlaySpellSound(const SpellTemplate& spell, SpellSoundEvent event, const Vec3& position)
{
    if (spell.sounds)
        spell.sounds->PlayRandom(static_cast<int>(event), position, kSpellSoundVolume, kSpellSoundRadius);
}

// Who a spell reaches and how it is paid for, for one release.
class Release
{
  public:
    // Holds references only, so it must not outlive the call that made it. The wanted alignment is
    // settled here once for the whole release.
    Release(Character& caster, Level& level, const SpellTemplate& spell)
        : caster_(caster), level_(level), spell_(spell), wanted_(WantedAlignment(caster, spell))
    {
    }

    // Answers whether the spell went off.
    bool Run()
    {
        // May be null: ForgetCharacter clears castTarget when that character leaves, so the kinds
        // that need a target test it first.
        Character* target = caster_.spells.castTarget;
        switch (static_cast<SpellTargetKind>(spell_.target))
        {
        case SpellTargetKind::User:
            if (!CanReachDepth(spell_, level_, caster_))
            {
                // A sphere outside the table gives an empty name instead of an index past its end.
                const std::string school = spell_.sphere >= 0 && spell_.sphere < kSpellSphereCount
                                               ? std::string(kSpellSpheres[spell_.sphere].displayName)
                                               : std::string();
                return TellCaster("Insufficient " + school + " Skill Level To Cast!", kSkillMessageFade);
            }
            // The caster is treated directly, without the alignment test or CanAffect.
            CastOn(spell_, level_, &caster_, &caster_, true);
            return true;
        case SpellTargetKind::Character:
            if (!IsValid(target))
                return TellCaster("Spell must be cast on a target!", kTargetMessageFade);
            // A target that cannot be affected makes the whole cast fail: no provocation, and
            // CastSpell takes no mana.
            if (!Apply(*target, true))
                return false;
            Provoke(*target);
            return true;
        case SpellTargetKind::Area:
        case SpellTargetKind::Projectile:
            // A missing, dead or unfitting target sends the spell to the cast point. The answer of
            // Apply is dropped, so the mana is paid even when "Failed!" appears.
            if (IsValid(target))
                Apply(*target, true);
            else
                CastAtPoint(spell_, level_, &caster_, caster_.spells.castPoint);
            return true;
        case SpellTargetKind::Item:
            if (!caster_.spells.castItem)
                return TellCaster("Spell must be cast on an item!", kTargetMessageFade);
            CastOnItem(spell_, level_, &caster_, caster_.spells.castItem);
            return true;
        case SpellTargetKind::CharacterArea:
            if (!IsValid(target))
                return TellCaster("Spell must be cast on a target!", kTargetMessageFade);
            StartVisualsOnTarget(spell_, level_, &caster_, &caster_);
            // The visuals play once, above, and the characters found are treated without any. The
            // cast counts as done even if nobody is in range.
            TreatAround(target->placement.position);
            return true;
        case SpellTargetKind::UserArea:
            TreatAround(caster_.placement.position);
            StartVisualsOnTarget(spell_, level_, &caster_, &caster_);
            return true;
        case SpellTargetKind::UserPets:
            // With no available minion nothing was treated, so the cast fails and costs nothing.
            return TreatMinions(caster_, false) > 0;
        case SpellTargetKind::CharacterPets:
            if (!IsValid(target))
                return TellCaster("Spell must be cast on a target!", kTargetMessageFade);
            for (Character* minion : Minions(*target))
            {
                CastOn(spell_, level_, &caster_, minion, true);
                Provoke(*minion);
            }
            return true;
        case SpellTargetKind::UserAndPets:
            CastOn(spell_, level_, &caster_, &caster_, true);
            // The count does not matter here: the caster has been treated already, so the spell
            // went off.
            TreatMinions(caster_, false);
            return true;
        case SpellTargetKind::CharacterAndPets:
            if (!IsValid(target))
                return TellCaster("Spell must be cast on a target!", kTargetMessageFade);
            // A target that resists neither stops the spell from reaching its minions nor saves
            // the caster the mana; it is provoked all the same.
            Apply(*target, true);
            Provoke(*target);
            TreatMinions(*target, true);
            return true;
        }
        // Reached for a target kind outside the cases above, which counts as a failed cast.
        return false;
    }

  private:
    // Spell data names sides as a caster who is not evil sees them, so an evil caster has Good and
    // Evil swapped: a spell for Evil targets cast by an evil character seeks Good ones. Other
    // values pass unchanged.
    static Alignment WantedAlignment(const Character& caster, const SpellTemplate& spell)
    {
        const auto wanted = static_cast<Alignment>(spell.targetAlignment);
        if (caster.GetAlignment() != Alignment::Evil)
            return wanted;
        if (wanted == Alignment::Good)
            return Alignment::Evil;
        if (wanted == Alignment::Evil)
            return Alignment::Good;
        return wanted;
    }

    bool Fits(const Character& c) const
    {
        return spell_.targetAlignment == kTargetAlignmentAll || c.GetAlignment() == wanted_;
    }
    bool IsValid(const Character* c) const { return c && c->IsAlive() && Fits(*c); }

    // A failure the caster is told of.
    bool TellCaster(const std::string& text, float fade)
    {
        // Returns false in every case, so Run can report the failure and end the cast in one
        // statement.
        level_.AddWorldText(&caster_, &caster_,
                            caster_.placement.position + Vec3{0.0f, kCasterMessageHeight, 0.0f}, text,
                            kMessageScale, false, fade, false);
        return false;
    }

    // False, with "Failed!" above the character, when the spell cannot take hold of it.
    bool Apply(Character& c, bool withVisuals)
    {
        // Tested before CastOn, so a refused character gets neither the effects nor the visuals.
        if (!CanAffect(spell_, &caster_, &c))
        {
            level_.AddWorldText(&c, &caster_, c.placement.position + Vec3{0.0f, kTargetMessageHeight, 0.0f},
                                "Failed!", kMessageScale, false, kFailedFade, false);
            return false;
        }
        CastOn(spell_, level_, &caster_, &c, withVisuals);
        return true;
    }

    // Only a character of another alignment answers, so a spell on the caster's own side starts no
    // fight.
    void Provoke(Character& c)
    {
        if (c.GetAlignment() != caster_.GetAlignment())
            c.OnAttackedBy(&caster_);
    }

    // The spell's area around the point, without visuals: the living characters that fit.
    void TreatAround(const Vec3& centre)
    {
        std::vector<Character*> found;
        level_.CharactersInRadius(centre, spell_.range, found);
        for (Character* c : found)
        {
            // A character an earlier one's answer took out of the level is passed over.
            if (!c->IsAlive() || !Fits(*c) || !level_.ContainsCharacter(c))
                continue;
            // The provocation does not depend on the answer of Apply: a character the spell failed
            // on still counts as attacked.
            Apply(*c, false);
            Provoke(*c);
        }
    }

    // The list is copied: an answer to a provocation may change the owner's minions.
    static std::vector<Character*> Minions(const Character& owner) { return owner.party.minions; }

    // Every available minion of the owner, with visuals; answers how many.
    int32_t TreatMinions(const Character& owner, bool provoke)
    {
        int32_t treated = 0;
        for (Character* minion : Minions(owner))
        {
            if (!minion->IsAvailable())
                continue;
            // Minions are not put through Fits or CanAffect; being available is enough.
            CastOn(spell_, level_, &caster_, minion, true);
            if (provoke)
                Provoke(*minion);
            ++treated;
        }
        return treated;
    }

    Character& caster_;
    Level& level_;
    const SpellTemplate& spell_;
    // Already swapped for an evil caster; it has no say when the spell takes all alignments.
    const Alignment wanted_;
};
} // namespace

// Stores what is cast and at what before any test, because CastSpell and Release read these fields
// later, when the animation reaches its key. A spell whose requirements are not met ends here
// without sound or animation.
void Character::BeginCast(Level& level, const SpellTemplate* spell, Item* item, Character* target,
                          const Vec3& point)
{
    spells.castPoint = point;
    spells.castSpell = spell;
    spells.castItem = item;
    spells.castTarget = target;
    if (!spell || !spell->MeetsRequirements(*this))
        return;
    // A negative cast time would leave a timer that never runs out: such a spell goes off at once too.
    if (spell->castTime <= 0.0f)
    {
        // No chant, animation or casting state: the release follows in the same call.
        CastSpell(level);
        return;
    }
    PlaySpellSound(*spell, SpellSoundEvent::Chant, placement.position);
    StartCastAnimation();
    SetState(AiStates::kCasting);
}

// Sets the timer and fits the animation to it. A cast whose timer still runs is not restarted.
void Character::StartCastAnimation()
{
    if (spells.castTimer > 0.0f || !spells.castSpell)
        return;
    // The caster stands still for the cast, anchored where it is now.
    placement.pathAnchor = placement.position;
    combat.attackTimer = 0.0f;
    placement.moving = false;
    // Rearms the release; left true from the cast before, it would make UpdateCastRelease ignore
    // the new key.
    spells.castReleased = false;

    const float skill = static_cast<float>(GetSkill(GrowthSkills::kSpellCasting));
    // Gains shrink as the skill grows: skill 0 gives 50 - 50 / 1 = 0, skill 100 gives 50 - 50 / 4
    // = 37.5, and 50 is only approached.
    const float skillSpeed =
        std::min(kMostSkillSpeed - kMostSkillSpeed / (skill * 0.03f + 1.0f), kMostSkillSpeed);
    // Effects and skill multiply. With 25 per cent from effects and skill 100 the factor is 0.75 *
    // 0.4 = 0.3, so a 3 second cast takes 0.9 seconds. With 60 per cent it would be 0.16 and is
    // raised to 0.2.
    const float factor = std::max((1.0f - GetEffectTotal(EffectTypes::kPercentCastSpeed) * 0.01f) *
                                      (1.0f - skillSpeed * 0.02f * kSkillSpeedShare),
                                  kLeastCastFactor);
    spells.castTimer = spells.castSpell->castTime * factor;

    // The timer is set before this test, so a character without a body has one too. Past this line
    // it is above zero, which the division below needs.
    const ModelInstance* body = visuals.bodyModel.get();
    if (!body || spells.castTimer <= 0.0f)
        return;
    std::string animation = "CAST";
    if (spells.castTimer < kFastCastBelow && body->HasAnimation("FASTCAST"))
        animation = "FASTCAST";
    // A body without the chosen animation idles through the cast.
    if (!body->HasAnimation(animation))
        animation = "IDLE";
    // Stretches or squeezes the animation to last as long as the timer: 1.5 seconds of animation
    // over a 0.5 second timer plays at speed 3.
    const float speed = body->GetAnimationLengthByName(animation) / spells.castTimer;
    BlendAnimation(animation, false, kCastBlend, speed);
    // Emptied first, so that nothing queued earlier plays between the cast and the idle.
    ClearQueuedAnimations();
    QueueAnimation("IDLE", true, kCastBlend, 1.0f);
}

// Releases the spell when the body's animation fires its key, and only while the cast timer is
// still running.
void Character::UpdateCastRelease(Level& level)
{
    if (spells.castTimer <= 0.0f || !IsAlive() || !visuals.bodyModel)
        return;
    const ModelInstance& body = *visuals.bodyModel;
    for (int i = 0; i < body.GetFiredKeyCount(); ++i)
        if (body.GetFiredKey(i) == kCastKey && !spells.castReleased)
        {
            // Set before the call, so a second "CAST" key, in this step or a later one of the same
            // cast, releases nothing.
            spells.castReleased = true;
            CastSpell(level);
        }
}

// Reached from BeginCast for instant spells and from UpdateCastRelease for the rest. Life and mana
// are tested here because either may have changed since the cast began.
void Character::CastSpell(Level& level)
{
    const SpellTemplate* spell = spells.castSpell;
    if (!IsAlive() || !spell)
        return;
    // Only whole points count: 9.9 mana is 9 and does not pay for a cost of 10. This ends the cast
    // without the fail sound.
    if (std::floor(stats.mana) < static_cast<float>(spell->mana))
        return;
    // On false the caster hears the fail sound and keeps its mana, and the statistic does not
    // move.
    if (!Release(*this, level, *spell).Run())
    {
        PlaySpellSound(*spell, SpellSoundEvent::Fail, placement.position);
        return;
    }
    AddStatistic(kStatisticSpellsCast, 1);
    AdjustMana(-static_cast<float>(spell->mana));
}
