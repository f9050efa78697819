/*
 * Builds the hero and keeps the life maximum. The constructor stores gender, head and hair, then
 * calls Init, which sets the starting statistics, loads the body by those numbers and adds sounds
 * and the punch. Both life maxima come from LifeOf: RecomputeMaxLife passes what GetVitality
 * answers, BaseMaxLife the stored vitality.
 */
#include "characters/Player.h"

#include "app/StringUtils.h"
#include "characters/CharacterMath.h"
#include "data/Attack.h"
#include "data/Inventory.h"
#include "data/ItemTemplate.h"
#include "data/SoundSet.h"
#include "engine/model/ModelInstance.h"

namespace
{
// Every level and every point of Vitality is worth this much life over the base.
constexpr int32_t kLifePerPoint = 4;
} // namespace

Player::Player(const GameServices& servicesIn, int32_t gender, int32_t headIndex, int32_t hairIndex)
    : Character(servicesIn)
{
    // Set before Init, whose LoadModels picks the model files by these three.
    identity.gender = gender;
    identity.headIndex = headIndex;
    identity.hairIndex = hairIndex;
    placement.repathDelay = 0.5f;
    // The hero's belongings stay with the hero through death and revival.
    combat.dropsLoot = false;
    Init();
}

void Player::Init()
{
    identity.templateName = "PLAYER";
    identity.name = "Player";
    stats.armor = 10;
    identity.family = "Human";
    stats.vitality = 25;
    stats.strength = 25;
    stats.dexterity = 20;
    stats.magic = 10;

    // Each maximum is worked out before life and mana are filled up to it, and after the vitality
    // above is set. At level 1 a vitality of 25 gives 18 + (25 + 1) * 4 = 122 life.
    RecomputeMaxLife();
    stats.life = static_cast<float>(stats.maxLife);
    RecomputeMaxMana();
    stats.mana = static_cast<float>(stats.maxMana);
    stats.toHit = 20;

    // Must come before the punch lookup below, which reads bodyModel.
    LoadModels();

    soundBank->Add(SoundEvents::kFishCast, "SOUNDS/cast.wav", false);
    soundBank->Add(SoundEvents::kCastSplash, "SOUNDS/castsplash.wav", false);
    soundBank->Add(SoundEvents::kPullSplash, "SOUNDS/pullsplash.wav", false);
    soundBank->Add(SoundEvents::kFishSplash, "SOUNDS/fishsplash.wav", false);
    soundBank->Add(SoundEvents::kDeath, "SOUNDS/DEATH/maledeath.wav", false);
    for (const char* step : {"SOUNDS/step1.wav", "SOUNDS/step2.wav", "SOUNDS/step3.wav"})
        soundBank->Add(SoundEvents::kStep, step, false);

    // The sounds of an attack are kept under its animation; no body, no punch sounds.
    const int32_t punch = visuals.bodyModel ? visuals.bodyModel->FindAnimation("PUNCH") : -1;
    for (const char* strike :
         {"SOUNDS/BATTLE/woodflesh1.wav", "SOUNDS/BATTLE/woodflesh2.wav", "SOUNDS/BATTLE/woodflesh3.wav"})
        combat.strikeSounds->Add(punch, strike, false);
    combat.attackSounds->Add(punch, "SOUNDS/BATTLE/miss.wav", false);

    // Damage 1 to 2, no bonus to hit, normal speed. The index is filled in here because Attack's
    // constructor leaves it at 0.
    auto attack = std::make_unique<Attack>("PUNCH", false, 6.0f, 8.0f, 1, 2, 0, 1.0f);
    attack->animationIndex = punch;
    attack->damageType = DamageTypes::kCrushing;
    combat.attacks.push_back(std::move(attack));

    placement.runSpeed = 22.0f;
    placement.walkSpeed = 13.0f;

    for (int32_t type = 0; type < kItemTypeCount; ++type)
        inventory->SetTypeAllowed(type, true);

    if (services.cache && services.settings)
    {
        visuals.poleModel = std::make_unique<ModelInstance>(
            services.device, *services.cache, *services.settings, "PLAYER//POLE//pole.sms", "", "");
        visuals.fishModel = std::make_unique<ModelInstance>(
            services.device, *services.cache, *services.settings, "PLAYER//FISH//fish.sms", "", "");
    }

    // Files of a line are numbered from 1 and share one event: a count of 3 adds three files,
    // ending in 1.ogg to 3.ogg.
    for (const NarratorLine& line : kNarratorLines)
        for (int32_t n = 1; n <= line.count; ++n)
            soundBank->Add(line.event,
                           std::string(kNarratorFolder) + std::string(line.stem) + IntToString(n) + ".ogg",
                           false);

    PlayAnimation("IDLE", true, 1.0f);
}

void Player::LoadModels()
{
    if (identity.headIndex == -1)
        return;
    // A gender other than 0 takes the female files. Head and hair count from 0 but their files
    // from 1, so headIndex 0 loads head1.mdl.
    const bool male = identity.gender == 0;
    const std::string upper = male ? "PLAYER/upper.sms" : "PLAYER/femaleupper.sms";
    const std::string head = std::string(male ? "PLAYER/head" : "PLAYER/headfemale") +
                             IntToString(identity.headIndex + 1) + ".mdl";
    const std::string hair = std::string(male ? "PLAYER/hair" : "PLAYER/hairfemale") +
                             IntToString(identity.hairIndex + 1) + ".mdl";
    BuildVisuals("PLAYER/lower.sms", upper, head, hair, "", "PLAYER/collision.mdl", "");
}

void Player::SetState(int32_t state)
{
    // Well above the repathDelay of 0.5 set in the constructor, so the wait already counts as
    // over.
    placement.sincePathRequest = 10.0f;
    Character::SetState(state);
}

void Player::RecomputeMaxLife()
{
    // Life above GetMaxLife is cut down to it, but a higher maximum does not heal.
    stats.maxLife = LifeOf(GetVitality());
    const float maximum = static_cast<float>(GetMaxLife());
    if (maximum < stats.life)
        stats.life = maximum;
}

int32_t Player::BaseMaxLife()
{
    return LifeOf(stats.vitality);
}

// The cast to 64 bits comes before the sum, so a huge vitality plus the level cannot overflow
// ahead of Saturate.
int32_t Player::LifeOf(int32_t vitality) const
{
    // Vitality is held at the top of its range rather than wrapping; the life it gives stops there too.
    return character_math::Saturate(baseLife +
                                    (static_cast<int64_t>(vitality) + stats.level) * kLifePerPoint);
}
