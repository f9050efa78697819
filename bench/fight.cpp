// The character pass of a fight: a hero and 100 monsters in one open room, half of them on the hero's side,
// each going at a foe of the other side, swinging, striking and taking blows (their lives too large to end
// in the run). A frame is five sub-steps of the level's character pass and the body animation step, as the
// running game splits a frame of 1/20 s; the run is 1,000 frames. A frame should stay under 4 ms. The bodies
// are a small skinned model written with the format writers and loaded through the cache without a device;
// nothing is drawn or heard.

#include <benchmark/benchmark.h>

#include "app/HardwareInfo.h"
#include "app/RandomUtils.h"
#include "app/RefManager.h"
#include "app/Settings.h"
#include "characters/Character.h"
#include "characters/Monster.h"
#include "data/Attack.h"
#include "data/GameServices.h"
#include "data/MonsterTemplate.h"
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

struct Melee
{
    Melee()
    {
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
            const Vec3 at{centre.x + RandomFloat(-spread, spread), 0.0f,
                          centre.z + RandomFloat(-spread, spread)};
            Character* added = level->AddCharacter(std::move(c), i == 0 ? centre : at);
            added->CreatePathGrid(*level);
            fighters.push_back(added);
        }
        hero = fighters[0];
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
            level->UpdateCharacters(hero->placement.position, step);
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
    std::unique_ptr<Level> level;
    std::vector<Character*> fighters;
    Character* hero = nullptr;
};

void BM_FightFrames(benchmark::State& state)
{
    Melee melee;
    double frameSeconds = 0.0;
    uint64_t rays = 0;
    double lifeBefore = 0.0;
    for (const Character* c : melee.fighters)
        lifeBefore += static_cast<double>(c->stats.life);
    int64_t frames = 0;
    for (auto _ : state)
    {
        const uint64_t raysBefore = melee.level->collision->raysCast;
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < kFrames; ++f)
            melee.Frame();
        frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rays += melee.level->collision->raysCast - raysBefore;
        frames += kFrames;
    }
    state.counters["ms_per_frame"] = frameSeconds * 1000.0 / static_cast<double>(frames);
    state.counters["rays_per_frame"] = static_cast<double>(rays) / static_cast<double>(frames);
    double lifeAfter = 0.0;
    for (const Character* c : melee.fighters)
        lifeAfter += static_cast<double>(c->stats.life);
    // What the blows took, to show the crowd really fights.
    state.counters["life_lost_per_frame"] = (lifeBefore - lifeAfter) / static_cast<double>(frames);
}
BENCHMARK(BM_FightFrames)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
