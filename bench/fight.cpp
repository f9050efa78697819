// The character pass of a fight: a hero and 100 monsters in one open room, half of them on the hero's side,
// each going at a foe of the other side, swinging, striking and taking blows (their lives too large to end
// in the run). A frame is five sub-steps of the level's character pass and the body animation step, as the
// running game splits a frame of 1/20 s; the run is 1,000 frames. A frame should stay under 4 ms. The bodies
// are a small skinned model written with the format writers and loaded through the cache without a device;
// nothing is drawn or heard. The second run arms every monster with three spells made after the sample
// content's: a seeking bolt with its hit (the level's spell instances fly them every sub-step), a heal it
// casts on itself, wounded past half as every monster there is, and a lasting armour buff; its mana never
// runs out. Their visuals have no model, so each lives its whole duration.

#include <benchmark/benchmark.h>

#include "app/HardwareInfo.h"
#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "characters/Character.h"
#include "characters/Monster.h"
#include "data/Attack.h"
#include "data/GameServices.h"
#include "data/ItemEffect.h"
#include "data/MonsterTemplate.h"
#include "data/SpellTemplate.h"
#include "engine/EngineLoaders.h"
#include "engine/model/ModelInstance.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "tests/support/SkinnedBody.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLevel.h"
#include "world/dungeon/LevelCollision.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kMonsters = 100;
constexpr int kFrames = 1000;
constexpr int kSubSteps = 5;
constexpr float kFrameSeconds = 0.05f;
constexpr float kLife = 1000000.0f;
constexpr int32_t kMana = 1000000;

std::vector<std::string> OpenRoom()
{
    const int width = 14;
    std::vector<std::string> rows;
    rows.push_back(std::string(width, '#'));
    for (int y = 0; y < 12; ++y)
        rows.push_back("#" + std::string(width - 2, '.') + "#");
    rows.push_back(std::string(width, '#'));
    return rows;
}

std::unique_ptr<SpellTemplate> MakeSpell(const char* name, SpellSphere sphere, SpellTargetKind target,
                                         Alignment alignment, float range, int32_t mana, float castTime)
{
    return std::make_unique<SpellTemplate>(nullptr, nullptr, nullptr, name, 0, static_cast<int32_t>(sphere),
                                           static_cast<int32_t>(target), static_cast<int32_t>(alignment),
                                           range, mana, castTime);
}

std::unique_ptr<ItemEffect> MakeEffect(int32_t type, float value, int32_t duration)
{
    auto effect = std::make_unique<ItemEffect>(type, true, Activations::kUsage, duration, value, 0.0f);
    effect->chanceOfSuccess = 100;
    return effect;
}

struct Melee
{
    explicit Melee(bool withSpells)
    {
        if (withSpells)
            MakeSpells();
        SetProgramDirectoryForTesting(folder.Path());
        cache.SetEngineResources(&GetEngineLoaders());
        services.cache = &cache;
        services.settings = &settings;
        test_bodies::WriteSkinnedBody(folder, "BODY/body.sms", {"IDLE", "WALK", "PUNCH"},
                                      {{"PUNCH", 4.0f, "HIT"}}, 10.0f, 8);
        level = test_level::Dungeon(services, folder.Path(), OpenRoom());
        GameSrand(37);
        // The room's middle; the fighters stand within five cells of it, in the hero's active radius.
        const float cell = level->GetCellSize();
        const Vec3 centre{7.0f * cell, 0.0f, -7.0f * cell};
        const float spread = std::min(5.0f * cell, 40.0f);
        for (int i = 0; i <= kMonsters; ++i)
        {
            // The hero fights as every character does; the rest think as monsters.
            std::unique_ptr<Character> c;
            if (i == 0)
                c = std::make_unique<Character>(services);
            else
                c = std::make_unique<Monster>(services, creature);
            if (i == 0)
                c->identity.headIndex = 0;
            c->party.alignment = i % 2 == 0 ? Alignment::Good : Alignment::Evil;
            c->stats.maxLife = static_cast<int32_t>(kLife);
            c->stats.life = kLife;
            c->combat.attacks.push_back(std::make_unique<Attack>("PUNCH", false, 6.0f, 8.0f, 1, 3, 0, 1.0f));
            c->visuals.bodyModel =
                std::make_unique<ModelInstance>(nullptr, cache, settings, "BODY/body.sms", "", "");
            c->combat.attacks[0]->animationIndex = c->visuals.bodyModel->FindAnimation("PUNCH");
            if (withSpells && i > 0)
                Arm(*c);
            const Vec3 at{centre.x + RandomFloat(-spread, spread), 0.0f,
                          centre.z + RandomFloat(-spread, spread)};
            Character* added = level->AddCharacter(std::move(c), i == 0 ? centre : at);
            added->CreatePathGrid(*level);
            fighters.push_back(added);
        }
        hero = fighters[0];
    }

    void MakeSpells()
    {
        bolt = MakeSpell("Spark", SpellSphere::Attack, SpellTargetKind::Projectile, Alignment::Evil, 60.0f, 4,
                         0.5f);
        bolt->AddSfx(static_cast<int32_t>(SfxMotion::ProjectileCharacter), "", 3.0f, true, 40.0f, 0.0f, false,
                     false);
        bolt->AddPayloadEffect(MakeEffect(EffectTypes::kHp, -8.0f, kDurationInstant));
        bolt->AddPayloadSfx(static_cast<int32_t>(SfxMotion::StationaryTarget), "", 0.6f, true, 0.0f, 0.0f,
                            false, false);
        heal = MakeSpell("Mend", SpellSphere::Defense, SpellTargetKind::User, Alignment::All, 0.0f, 6, 0.8f);
        heal->AddSfx(static_cast<int32_t>(SfxMotion::FollowOwner), "", 1.5f, true, 0.0f, 0.0f, false, false);
        heal->AddEffect(MakeEffect(EffectTypes::kHpRecharge, 30.0f, kDurationInstant));
        buff = MakeSpell("Stone Skin", SpellSphere::Defense, SpellTargetKind::User, Alignment::All, 0.0f, 10,
                         1.0f);
        buff->AddSfx(static_cast<int32_t>(SfxMotion::FollowOwner), "", 1.5f, true, 0.0f, 0.0f, false, false);
        buff->AddEffect(MakeEffect(EffectTypes::kArmorBonus, 12.0f, 60));
    }

    void Arm(Character& c) const
    {
        c.spells.spellSlots[static_cast<size_t>(SpellSphere::Attack)][0] = bolt.get();
        c.spells.spellSlots[static_cast<size_t>(SpellSphere::Defense)][0] = heal.get();
        c.spells.spellSlots[static_cast<size_t>(SpellSphere::Defense)][1] = buff.get();
        c.stats.maxMana = kMana;
        c.stats.mana = static_cast<float>(kMana);
        c.stats.maxLife = static_cast<int32_t>(3.0f * kLife);
    }

    ~Melee()
    {
        level.reset();
        cache.ClearAll();
        SetProgramDirectoryForTesting("");
    }

    // A fighter with nothing to do goes at its foe again, as the held button and the monsters' minds do.
    void Provoke()
    {
        for (size_t i = 0; i < fighters.size(); ++i)
        {
            Character* self = fighters[i];
            Character* foe = fighters[i % 2 == 0 ? (i + 1) % fighters.size() : i - 1];
            if (self->ai.aiState == AiStates::kIdle && self->IsAlive() && foe->IsAlive())
            {
                self->ai.target = foe;
                self->SetState(AiStates::kApproach);
            }
        }
    }

    void Frame()
    {
        Provoke();
        const float step = kFrameSeconds / kSubSteps;
        for (int s = 0; s < kSubSteps; ++s)
        {
            level->UpdateCharacters(hero->placement.position, step);
            level->UpdateSpellInstances(step);
        }
        for (Character* c : fighters)
            c->visuals.bodyModel->Update(kFrameSeconds);
        level->ClearWorldTexts();
    }

    TempFolder folder;
    HardwareInfo hardware;
    Settings settings{hardware, folder.Path(), folder.Path()};
    RefManager cache{&settings, nullptr, folder.Path()};
    GameServices services;
    // A plain evil creature with the template's default mind.
    MonsterTemplate creature{"",    "",    "Brawler", "",    static_cast<int32_t>(Alignment::Evil),
                             15.0f, 20.0f, 10.0f,     40.0f, 10.0f,
                             50.0f, 72.0f, 10,        20,    20,
                             5,     0,     16,        16,    16,
                             16};
    std::unique_ptr<SpellTemplate> bolt;
    std::unique_ptr<SpellTemplate> heal;
    std::unique_ptr<SpellTemplate> buff;
    std::unique_ptr<Level> level;
    std::vector<Character*> fighters;
    Character* hero = nullptr;
};

void BM_FightFrames(benchmark::State& state)
{
    Melee melee(state.range(0) != 0);
    int64_t chanting = 0;
    int64_t instances = 0;
    double frameSeconds = 0.0;
    uint64_t rays = 0;
    double lifeBefore = 0.0;
    for (const Character* c : melee.fighters)
        lifeBefore += static_cast<double>(c->stats.life);
    int64_t frames = 0;
    for (auto _ : state)
    {
        const uint64_t raysBefore = melee.level->geometry.collision->raysCast;
        for (int f = 0; f < kFrames; ++f)
        {
            const auto start = std::chrono::steady_clock::now();
            melee.Frame();
            frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            for (const Character* c : melee.fighters)
                chanting += c->IsCasting();
            for (auto* node = melee.level->contents.spellInstances.Head(); node; node = node->next)
                ++instances;
        }
        rays += melee.level->geometry.collision->raysCast - raysBefore;
        frames += kFrames;
    }
    state.counters["ms_per_frame"] = frameSeconds * 1000.0 / static_cast<double>(frames);
    state.counters["rays_per_frame"] = static_cast<double>(rays) / static_cast<double>(frames);
    double lifeAfter = 0.0;
    for (const Character* c : melee.fighters)
        lifeAfter += static_cast<double>(c->stats.life);
    // What the blows took, to show the crowd really fights.
    state.counters["life_lost_per_frame"] = (lifeBefore - lifeAfter) / static_cast<double>(frames);
    // How many fighters chant and how many spell visuals live at the end of a frame, to show the spells are
    // really cast.
    state.counters["chanting_per_frame"] = static_cast<double>(chanting) / static_cast<double>(frames);
    state.counters["spells_per_frame"] = static_cast<double>(instances) / static_cast<double>(frames);
}
BENCHMARK(BM_FightFrames)->ArgName("spells")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
